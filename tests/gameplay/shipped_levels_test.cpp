// Each shipped level can be won: tapping its cars in a freeing order sends every one out without
// a hit, and the level completes within its budget.
#include "engine/prefs.h"
#include "lot_fixture.h"
#include "state/constantss.h"

namespace gameplaytest {
namespace {

struct Solution {
  int level;
  std::vector<const char*> order;
  friend void PrintTo(const Solution& s, std::ostream* os) { *os << "level index " << s.level; }
};

class ShippedLevel : public Lot, public ::testing::WithParamInterface<Solution> {};

TEST_P(ShippedLevel, TappingTheCarsInAFreeingOrderWinsTheLevel) {
  load(GetParam().level);
  const int budget = level().MoveToComplete;
  for (const char* id : GetParam().order) {
    SCOPED_TRACE(id);
    tapCar(id);
    ASSERT_TRUE(controller(id).isMovingForward || h->runUntil([&] { return controller(id).isMovingForward; }, 0.2));
    ASSERT_TRUE(waitGone(id, 8));
  }
  EXPECT_EQ(linesExactly("merlo"), 0u);
  EXPECT_EQ(level().MoveToComplete, budget - static_cast<int>(GetParam().order.size()));
  EXPECT_EQ(manager().CarCounter, static_cast<int>(GetParam().order.size()));
  ASSERT_TRUE(h->runUntil([&] { return screenPart("Complete").activeSelf(); }, 3));
  EXPECT_EQ(h->prefs().getInt(Constantss::kTotalCash), 150);
  EXPECT_EQ(errorLines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedLevel,
    ::testing::Values(Solution{0, {"red", "green", "blue"}}, Solution{1, {"a", "b", "f", "e", "d", "c"}},
                      Solution{2, {"A2", "A3", "B2", "B3", "C2", "C3"}}),
    [](const auto& p) { return "level_" + std::to_string(p.param.level); });

}  // namespace
}  // namespace gameplaytest

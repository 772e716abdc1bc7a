// vexlot --headless --autoplay: levels played through the real flow (the menu's Play or level
// button, the level scene, the complete screen, Next back to the menu), one line per level and a
// summary; the last level is reached through the rewarded unlock.
#include <sstream>

#include "app/levels/autoplay.h"
#include "engine/prefs.h"
#include "level_workbench.h"
#include "ui/constantss.h"

namespace levelstest {
namespace {

struct Stretch {
  int first, count;
  int unlockedAfter;
};

class Autoplay : public LevelWorkbench, public ::testing::WithParamInterface<Stretch> {};

TEST_P(Autoplay, PlaysLevelsThroughTheMenuAndMovesTheSavedGameOn) {
  const Stretch& s = GetParam();
  engine::Harness& h = harness();
  std::ostringstream out;
  EXPECT_EQ(levels::runAutoplay(h, out, {s.first, s.count}), 0) << out.str();
  EXPECT_EQ(countLines(out.str(), " won with "), static_cast<size_t>(s.count)) << out.str();
  EXPECT_EQ(countLines(out.str(), "autoplay: " + std::to_string(s.count) + " of " + std::to_string(s.count) + " levels completed"), 1u)
      << out.str();
  EXPECT_EQ(h.prefs().getInt(Constantss::kLevel1Unlocked), s.unlockedAfter);
  EXPECT_EQ(h.prefs().getInt(Constantss::kTotalCash), 150 * s.count) << "each completion paid";
}

INSTANTIATE_TEST_SUITE_P(Stretches, Autoplay, ::testing::Values(Stretch{0, 3, 3}, Stretch{37, 3, 39}),
                         [](const auto& p) { return "from_" + std::to_string(p.param.first); });

}  // namespace
}  // namespace levelstest

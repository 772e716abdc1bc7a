// Which level object the manager activates from the saved state, and a stored index outside the
// scene's level list: brought into the list with one warning line, so a playable level opens.
#include "engine/prefs.h"
#include "gameplay/level_file.h"
#include "lot_fixture.h"
#include "state/constantss.h"

namespace gameplaytest {
namespace {

struct ChoiceCase {
  const char* name;
  int modeNo, level1, level2;
  int active;  // level index expected active, -1: none
  bool outside;  // the stored index is outside the list
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class LevelChoice : public Lot, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LevelChoice, ManagerActivatesTheLevelTheSavedStateAsksFor) {
  const ChoiceCase& c = GetParam();
  h->prefs().setInt(Constantss::kModeNo, c.modeNo);
  h->prefs().setInt(Constantss::kLevel2, c.level2);
  load(c.level1);
  h->advance(2.5);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(h->runtime().find("Levels/level_00" + std::to_string(i))->activeSelf(), i == c.active) << "level " << i;
  EXPECT_EQ(errorLines(), 0u);
  EXPECT_EQ(linesMentioning("is outside the level list (3 levels); using " + std::to_string(c.active)), c.outside ? 1u : 0u);
  if (c.outside) {
    EXPECT_EQ(h->prefs().getInt(c.modeNo == 0 ? Constantss::kLevel1 : Constantss::kLevel2), c.active) << "stored back";
  }
  if (c.active < 0) {
    EXPECT_EQ(manager().TotalNumberCars, 0);
    return;
  }
  LevelDesc file = loadLevelFile(h->runtime().assetPath(levelFileName(c.active)));
  EXPECT_EQ(level().MoveToComplete, file.moves) << "the budget comes from the level file";
  EXPECT_EQ(manager().TotalNumberCars, static_cast<int>(file.cars.size()));
}

INSTANTIATE_TEST_SUITE_P(SavedState, LevelChoice,
                         ::testing::Values(ChoiceCase{"Mode0PlaysLevel1", 0, 1, 2, 1, false},
                                           ChoiceCase{"Mode1PlaysLevel2", 1, 0, 2, 2, false},
                                           ChoiceCase{"OtherModePlaysNone", 2, 1, 1, -1, false},
                                           ChoiceCase{"Level1PastTheList", 0, 3, 0, 2, true},
                                           ChoiceCase{"Level1Negative", 0, -1, 0, 0, true},
                                           ChoiceCase{"Level2PastTheList", 1, 0, 40, 2, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gameplaytest

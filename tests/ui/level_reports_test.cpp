// The level screen's three reports through the analytics handler of the level scene, and none
// when the scene has no live handler.
#include "gameplay/vexlot_level_manager.h"
#include "level_screen_fixture.h"
#include "services/firebase_handler.h"
#include "tests/analytics/recording_sdk.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

using analyticstest::Installed;
using analyticstest::RecordingSdk;

// The recording SDK is a member, so it is installed before a test body loads the level, and it is
// destroyed before the base class tears down the runtime.
struct LevelReports : LevelScreen {
  Installed<RecordingSdk> sdk{std::make_shared<RecordingSdk>()};
  std::vector<std::string> events() const { return sdk->events(); }
};

TEST_F(LevelReports, StartAndCompleteReportTheLevelIndex) {
  startLevel(7);
  EXPECT_EQ(events(), std::vector<std::string>{"_Startlevel_7"});
  EXPECT_TRUE(h->console().contains("fb__Startlevel_7"));
  VexlotUiManager::instance->KR_LevelComplete();
  EXPECT_EQ(events(), (std::vector<std::string>{"_Startlevel_7", "_Completelevel_7"}));
  EXPECT_TRUE(h->console().contains("fb__Completelevel_7"));
}

TEST_F(LevelReports, FailureIsReportedOneSecondLaterOnce) {
  startLevel(1);
  VexlotLevelManager::instance->MoveToComplete = 1;
  tapCar(1, "a");  // the last move fails the level
  // The two advances bracket the one-second delay: nothing new at 0.95, the report by 1.05. The
  // further 10 seconds would expose a repeat.
  h->advance(0.95);
  EXPECT_EQ(events(), std::vector<std::string>{"_Startlevel_1"});
  h->advance(0.1);
  EXPECT_EQ(events(), (std::vector<std::string>{"_Startlevel_1", "_Faillevel_1"}));
  h->advance(10);
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(LevelReports, NoReportWithoutALiveHandler) {
  startLevel(2);
  ASSERT_TRUE(FirebaseHandler::instance);
  // The start report went out while the handler lived, so it stays as the only event. Completing
  // the level afterwards must neither send anything nor log an error.
  h->runtime().destroy(FirebaseHandler::instance->object());
  h->stepFrames(1);
  VexlotUiManager::instance->KR_LevelComplete();
  EXPECT_EQ(events(), std::vector<std::string>{"_Startlevel_2"});
  EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
}  // namespace uitest

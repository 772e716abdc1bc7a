// The menu's two reports through the analytics handler of the menu scene.
#include "engine/prefs.h"
#include "menu_fixture.h"
#include "tests/analytics/recording_sdk.h"

namespace menutest {
namespace {

using analyticstest::Installed;
using analyticstest::RecordingSdk;

TEST_F(MenuTest, LevelSelectionAndTheDelayedStartAreReported) {
  Installed<RecordingSdk> sdk{std::make_shared<RecordingSdk>()};
  prefs().setInt("Level1_Unlocked", 3);
  loadMenu();
  h.stepFrames(1);
  click("Canvas/MainPanel/LevelsButton");
  EXPECT_EQ(sdk->events(), std::vector<std::string>{"_MenuPlay_btn"});
  EXPECT_TRUE(h.console().contains("fb__MenuPlay_btn"));
  ASSERT_TRUE(h.runUntil([&] { return !active("Canvas/AdLoading"); }, 10));  // its countdown closes it
  click("Canvas/LevelSelection/PlayButton");
  h.advance(4.9);
  EXPECT_EQ(sdk->events().size(), 1u);
  h.advance(0.2);
  std::cerr << "scene " << rt().currentScene()->buildIndex() << " L1 " << prefs().getInt("Level1") << "\n"; for (auto& l : h.console().texts()) std::cerr << l << "\n";
  // The level scene it loads reports its start through its own handler.
  EXPECT_EQ(sdk->events(), (std::vector<std::string>{"_MenuPlay_btn", "_Selectlevel_3", "_Startlevel_3"}));
  EXPECT_TRUE(h.console().contains("fb__Selectlevel_3"));
}

}  // namespace
}  // namespace menutest

// The coin reward's slider on a small complete screen (the level screen with the slider prefab,
// the relay panel and the reward operations), and rewards that arrive after their screen is gone.
#include <fstream>

#include "engine/prefs.h"
#include "menu_fixture.h"
#include "state/constantss.h"
#include "ui/rewarded_video_adz.h"
#include "ui/vexlot_ui_manager.h"
#include "ui/watch_video_handler.h"

namespace menutest {
namespace {

// The level screen's reward wiring around the slider prefab; rewardCash starts at 200.
const char* kCompleteScreen = R"({"objects": [
  {"name": "Canvas", "components": [
    {"type": "Canvas"},
    {"type": "VexlotUiManager", "coinBar": "Canvas/CoinBar", "coinText": "Canvas/CoinBar/CoinText", "levelText": "Canvas/LevelText",
     "coinsGroup": "Canvas/CoinsGroup", "Loading_reward": "Canvas/LoadingReward", "LoadingPanel": "Canvas/LoadingPanel",
     "watchvideoBtn": "Canvas/Complete/RewardSlider/WatchVideoButton", "XrewadSlider": "Canvas/Complete/RewardSlider",
     "rewardCash": 200}],
   "children": [
    {"name": "CoinBar", "components": [{"type": "RectTransform"}],
     "children": [{"name": "CoinText", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "LevelText", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "CoinsGroup", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "LoadingReward", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "LoadingPanel", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Complete", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
      {"prefab": "reward_slider", "set": {"": {"RectTransform": {"anchoredPosition": [0, -500]}}}},
      {"name": "CoinHint", "components": [{"type": "RectTransform"}, {"type": "WatchVideoHandler"}]}]}]},
  {"name": "Rewards", "components": [{"type": "RewardedVideoAdz"}]}
]})";

constexpr const char* kSlider = "Canvas/Complete/RewardSlider";

struct RewardTest : MenuTest {
  adstest::RecordingMediation& ads = addAdManager();

  RewardTest() {
    prefs().setInt(Constantss::kLevel1, 1);
    prefs().setInt(Constantss::kTotalCash, 1150);
    std::string path = h.dataDir() + "/complete_screen.json";
    std::ofstream(path) << kCompleteScreen;
    h.loadSceneFile(path);
  }
  std::string amount() { return text(std::string(kSlider) + "/WatchVideoButton/Amount"); }
  int32_t rewardCash() { return VexlotUiManager::instance->rewardCash; }
  /// Presses the slider's button and plays the video to its reward, as the rewarded panel and
  /// the ad manager do; returns the delegate the manager was handed.
  RewardUserDelegate pressAndWatch() {
    click(std::string(kSlider) + "/WatchVideoButton");
    EXPECT_EQ(prefs().getInt(Constantss::kReward), 1);
    EXPECT_TRUE(find("Canvas/LoadingReward").activeSelf());
    RewardedVideoAdz::ins->GiveReward1();
    EXPECT_EQ(rewardedShows(ads), 1u);
    return ads.notifyReward;
  }
};

TEST_F(RewardTest, SliderPaysTheZoneThePointerLastEntered) {
  ASSERT_TRUE(h.runUntil([&] { return amount() == "600"; }, 3)) << "the pointer sweeps into the middle zone";
  EXPECT_EQ(rewardCash(), 600);
  RewardUserDelegate reward = pressAndWatch();
  h.advance(1);
  EXPECT_EQ(amount(), "600") << "the pointer stopped where it was";
  EXPECT_EQ(rewardCash(), 600);

  h.advance(3);  // the relay panel has hidden itself meanwhile, and still relays
  EXPECT_FALSE(find("Canvas/Complete/CoinHint").activeSelf());
  EXPECT_TRUE(reward());
  h.advance(0.9);
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 1150);
  h.advance(0.2);
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 1750);
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "1750 $");
  EXPECT_TRUE(active("Canvas/CoinsGroup"));
  EXPECT_FALSE(find(kSlider).activeSelf());
}

TEST_F(RewardTest, ButtonBeforeAnyZonePaysTheStartingRewardCash) {
  h.stepFrames(1);  // the level screen starts; the pointer is still short of the first zone
  EXPECT_TRUE(pressAndWatch()());
  h.advance(1.1);
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 1350);
}

TEST_F(RewardTest, RewardsArrivingAfterTheirScreenIsGonePayNothing) {
  h.stepFrames(1);
  RewardUserDelegate coins = pressAndWatch();
  h.loadScene(1);
  EXPECT_FALSE(WatchVideoHandler::instance);
  EXPECT_FALSE(coins());

  click("Canvas/MainPanel/WatchVideoButton");
  click("Canvas/WatchVideoPanel/Panel/WatchButton");  // the rewarded panel plays the ready video
  ASSERT_EQ(rewardedShows(ads), 2u);
  RewardUserDelegate unlock = ads.notifyReward;
  h.loadSceneFile(h.dataDir() + "/complete_screen.json");
  EXPECT_FALSE(unlock());

  h.advance(1.5);
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 1150);
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1Unlocked), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace menutest

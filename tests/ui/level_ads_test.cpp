// The level scene's ad placements as the player meets them: every loading panel closes on its
// timer when no ad manager is present; the ads that play and the end of a level ask a recording
// ad manager for; and the coin reward from the slider's button to the balance.
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/runtime.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"
#include "level_screen_fixture.h"
#include "tests/ads/recording_mediation.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

using Calls = std::vector<std::string>;
using Paths = std::vector<std::string>;

constexpr const char* kLoadingPanels[] = {"Canvas/LoadingPanel", "Canvas/LoadingNoInterstitial", "Canvas/LoadingFail",
                                          "Canvas/LoadingReward"};
constexpr const char* kCompletePanel = "Canvas/LevelComplete/CompletePanel";
constexpr const char* kSliderButton = "Canvas/LevelComplete/CompletePanel/RewardSlider/WatchVideoButton";
constexpr double kFrame = 1.0 / 60;

struct LevelAds : LevelScreen {
  /// The ad manager double among the objects that survive loads, where the real one lives; add it
  /// before the level scene loads.
  adstest::RecordingMediation& addAdManager() {
    return h->runtime().survivors().create("Ad Manager").add<adstest::RecordingMediation>();
  }
  void setOnline(bool online) {
    h->device().overrideReachability(online ? engine::Reachability::LocalNetwork : engine::Reachability::None);
  }
  /// Simulated seconds until the object at `path` is off; -1 when it is still on after `limit`.
  double secondsUntilOff(const std::string& path, double limit = 12) {
    double start = h->runtime().time().time;
    if (!h->runUntil([&] { return !active(path); }, limit)) return -1;
    return h->runtime().time().time - start;
  }
  Paths panelsUp() const {
    Paths up;
    for (const char* p : kLoadingPanels)
      if (active(p)) up.push_back(p);
    return up;
  }
  std::string sliderAmount() const { return text(std::string(kSliderButton) + "/Amount"); }

  // Ways a level ends or a panel opens. Calling the level screen directly is what the level
  // manager does 2 s after the last car is out, or when the budget runs out.
  void complete() { VexlotUiManager::instance->KR_LevelComplete(); }
  void fail() { VexlotUiManager::instance->KR_LevelFailed(); }
  void solveTheFirstLevel() {
    tapCar(0, "red");
    tapCar(0, "green");
    ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 2; }, 10));
    h->advance(0.5);
    tapCar(0, "blue");
    ASSERT_TRUE(h->runUntil([&] { return active("Canvas/LevelComplete"); }, 12));
  }
  void spendTheLastMove() {
    VexlotLevelManager::instance->MoveToComplete = 1;
    tapCar(0, "red");
    ASSERT_TRUE(active("Canvas/LevelFailed"));
  }
  /// Completes the level and waits for the complete panel, with the reward slider, to open.
  void openCompletePanel() {
    complete();
    ASSERT_TRUE(h->runUntil([&] { return active(kCompletePanel); }, 3.1));
  }
  void openCoinVideo() {
    openCompletePanel();
    click(kSliderButton);
  }
};

TEST_F(LevelAds, EveryLoadingPanelClosesOnItsTimerWithoutAnAdManager) {
  struct Case {
    const char* what;
    int level;
    bool online;
    void (LevelAds::*open)();
    const char* panel;
    double closesAfter;
  };
  // "loop" 0: from level index 2 on the completion gets the panel that ends in an interstitial.
  const Case cases[] = {
      {"completion, plain panel: the level screen closes it", 1, true, &LevelAds::complete,
       "Canvas/LoadingNoInterstitial", 3.0},
      {"completion the rotation gives the interstitial panel", 2, true, &LevelAds::complete, "Canvas/LoadingPanel", 8.33},
      {"failure", 1, true, &LevelAds::fail, "Canvas/LoadingFail", 8.33},
      {"failure offline", 1, false, &LevelAds::fail, "Canvas/LoadingFail", 8.33},
      {"coin video", 1, true, &LevelAds::openCoinVideo, "Canvas/LoadingReward", 8.33},
      {"coin video offline: closes at once", 1, false, &LevelAds::openCoinVideo, "Canvas/LoadingReward", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setOnline(c.online);
    prefs().setInt("loop", 0);
    startLevel(c.level);
    (this->*c.open)();
    EXPECT_NEAR(secondsUntilOff(c.panel), c.closesAfter, 2 * kFrame);
    h->advance(9);
    EXPECT_EQ(panelsUp(), Paths{});
    EXPECT_EQ(prefs().getInt("NotPause"), 0);
    EXPECT_EQ(h->runtime().timeScale(), 1.0f);
    EXPECT_EQ(errorLines(), 0u);
  }
}

TEST_F(LevelAds, PlayAndTheLevelsEndAskForTheAdsOfThePlacementTable) {
  adstest::RecordingMediation& ads = addAdManager();
  struct Case {
    const char* what;
    int level;
    bool ready;  ///< every format the manager is asked about
    void (LevelAds::*end)();
    Calls inPlay, atEnd, inTheNineSecondsAfter, onLeaving;
  };
  const Case cases[] = {
      {"won by play, nothing loaded yet", 0, false, &LevelAds::solveTheFirstLevel, {"LoadSmallBanner"},
       {"LoadMediumBanner", "HideSmallBannerEvent"}, {}, {"HideMediumBannerEvent"}},
      {"lost on the last move, all ready: no interstitial after a loss", 0, true, &LevelAds::spendTheLastMove,
       {"ShowSmallBanner(1)"}, {"ShowMediumBanner(4)", "HideSmallBannerEvent"}, {"HideMediumBannerEvent"}, {}},
      // The one interstitial, 2 s in; the rectangle stays on for the complete panel's own.
      {"won where the rotation asks for the interstitial, all ready", 2, true, &LevelAds::complete,
       {"ShowSmallBanner(1)"}, {"ShowMediumBanner(4)", "HideSmallBannerEvent"}, {"ShowInterstitial", "ShowMediumBanner(1)"},
       {"HideMediumBannerEvent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads.smallReady = ads.mediumReady = ads.interstitialReady = ads.rewardedReady = c.ready;
    prefs().setInt("loop", 0);
    startLevel(c.level);
    EXPECT_EQ(ads.take(), c.inPlay);
    (this->*c.end)();
    EXPECT_EQ(ads.take(), c.atEnd);
    h->advance(9);
    EXPECT_EQ(ads.take(), c.inTheNineSecondsAfter);
    EXPECT_EQ(panelsUp(), Paths{});
    h->loadScene(kMenuScene);  // the complete panel's rectangle goes with the scene
    EXPECT_EQ(ads.take(), c.onLeaving);
  }
}

TEST_F(LevelAds, CoinRewardFromTheSliderButtonToTheBalance) {
  adstest::RecordingMediation& ads = addAdManager();
  struct Case {
    const char* what;
    bool readyAtPress, pressInTheMiddleZone, earned;
    Calls atPress;
    const char* amount;
    int balanceAfter;
  };
  // Completion pays 150 on a balance of 1000; before any zone the slider shows the level screen's
  // starting rewardCash.
  const Case cases[] = {
      {"video ready, pressed as the slider opens", true, false, true, {"HideMediumBannerEvent", "ShowRewardedVideo"},
       "300", 1450},
      {"video loads during the countdown, pressed in the middle zone", false, true, true,
       {"LoadRewardedVideo", "ShowMediumBanner(1)"}, "600", 1750},
      {"video closed before the reward", true, true, false, {"HideMediumBannerEvent", "ShowRewardedVideo"}, "600", 1150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads.rewardedReady = c.readyAtPress;
    prefs().setInt("TotalCash", 1000);
    prefs().setInt("loop", 1);
    startLevel(1);
    openCompletePanel();
    if (c.pressInTheMiddleZone) {
      ASSERT_TRUE(h->runUntil([&] { return sliderAmount() == "600"; }, 1.5));
    }
    EXPECT_EQ(sliderAmount(), c.amount);
    ads.take();

    click(kSliderButton);
    EXPECT_EQ(prefs().getInt("Reward"), 1);
    EXPECT_EQ(ads.take(), c.atPress);
    EXPECT_FALSE(active("Canvas/CoinBar"));
    EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel/CoinsGroup"));
    if (!c.readyAtPress) {
      EXPECT_TRUE(active("Canvas/LoadingReward"));
      h->advance(1);
      ads.rewardedReady = true;  // the load has finished; the countdown runs on to its end
      EXPECT_NEAR(secondsUntilOff("Canvas/LoadingReward"), 8.33 - 1, 2 * kFrame);
      EXPECT_EQ(ads.take(), (Calls{"HideMediumBannerEvent", "ShowRewardedVideo"}));
    }
    EXPECT_EQ(panelsUp(), Paths{});

    h->advance(0.5);  // the video plays; the relay panel has hidden itself meanwhile
    EXPECT_FALSE(active("Canvas/LevelComplete/RewardRelay"));
    EXPECT_EQ(sliderAmount(), c.amount) << "the pointer stopped where it was";
    if (c.earned) {
      EXPECT_TRUE(ads.notifyReward());
    }
    h->advance(0.95);
    EXPECT_EQ(prefs().getInt("TotalCash"), 1150);
    h->advance(0.1);
    EXPECT_EQ(prefs().getInt("TotalCash"), c.balanceAfter);
    EXPECT_EQ(text("Canvas/CoinBar/CoinText"), std::to_string(c.balanceAfter) + " $");
    EXPECT_EQ(active("Canvas/CoinBar"), c.earned);
    EXPECT_EQ(active("Canvas/LevelComplete/CompletePanel/CoinsGroup"), c.earned);
    EXPECT_EQ(active("Canvas/LevelComplete/CompletePanel/RewardSlider"), !c.earned);
    EXPECT_EQ(errorLines(), 0u);
  }
}

}  // namespace
}  // namespace uitest

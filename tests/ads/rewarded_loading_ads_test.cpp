// RewardedLoadingAds: which reward a rewarded loading panel starts, when, and how it closes, by
// reward index, readiness, connectivity and "RemoveAds"; and a reward arriving after its screen
// is gone.
#include "ads/rewarded_loading_ads.h"
#include "engine/prefs.h"
#include "placement_fixture.h"
#include "ui/rewarded_video_adz.h"

namespace adstest {
namespace {

using RewardedLoading = PlacementTest;
using Reward = void (RewardedVideoAdz::*)();

// Every case runs on the one harness, so preferences written by a case are still there for the
// next. That is why each pass writes "RemoveAds", "Reward" and the online state itself, and makes
// a new scene with its own manager, whose call list and reward delegate start empty.
TEST_F(RewardedLoading, PathsByRewardIndexAndReadiness) {
  struct Case {
    const char* name;
    int reward;
    bool readyAtOpening, online, adsOn;
    Calls atOpening;
    bool closesAtOnce;
    Calls atEnd;      ///< when the panel stays open: the video is ready by the end of the countdown
    Reward paidWith;  ///< the callback of the video shown, or null when none is shown
  };
  const Case cases[] = {
      {"level unlock, video ready: started at once", 0, true, true, true,
       {"HideMediumBannerEvent", "ShowRewardedVideo"}, true, {}, &RewardedVideoAdz::Reward1},
      {"coins, video ready: started at once", 1, true, true, true,
       {"HideMediumBannerEvent", "ShowRewardedVideo"}, true, {}, &RewardedVideoAdz::Reward2},
      {"coins, no video yet: requested, rectangle while waiting", 1, false, true, true,
       {"LoadRewardedVideo", "ShowMediumBanner(1)"}, false, {"HideMediumBannerEvent", "ShowRewardedVideo"},
       &RewardedVideoAdz::Reward2},
      {"level unlock, no video yet, ads off: no rectangle", 0, false, true, false, {"LoadRewardedVideo"}, false,
       {"HideMediumBannerEvent", "ShowRewardedVideo"}, &RewardedVideoAdz::Reward1},
      {"offline: closes at once", 0, true, false, true, {"HideMediumBannerEvent"}, true, {}, nullptr},
      {"unknown index, video ready: closes at once", 2, true, true, true, {"HideMediumBannerEvent"}, true, {}, nullptr},
      {"unknown index, no video: closes at once", -1, false, true, true, {"HideMediumBannerEvent"}, true, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = &h.runtime().newScene(c.name);
    RecordingMediation& m = addManager();
    scene->create("Rewards").add<RewardedVideoAdz>();
    m.rewardedReady = c.readyAtOpening;
    setOnline(c.online);
    // The preference says the opposite of the field: adsOn true writes 0, adsOn false writes 1.
    h.prefs().setInt("RemoveAds", c.adsOn ? 0 : 1);
    h.prefs().setInt("Reward", c.reward);
    engine::Object& panel = addCountdownPanel("RewardedLoadingAds");

    // Switching the panel on starts the flow, so the manager, the reward screen, the connectivity
    // and the preferences have to be in place before this line.
    panel.setActive(true);
    // Taking the calls also clears them, so the comparison with atEnd further down sees just what
    // the countdown's end added.
    EXPECT_EQ(m.take(), c.atOpening);
    EXPECT_EQ(!panel.activeSelf(), c.closesAtOnce);
    if (!c.closesAtOnce) {
      EXPECT_EQ(h.prefs().getInt("NotPause"), 1);
      // The video becomes ready only after the opening was checked, so the panel has to ask about
      // readiness again at the end of the countdown to show it.
      m.rewardedReady = true;
      // The tolerance is 0.025 seconds, so the panel must close between about 8.305 and 8.355
      // simulated seconds. A panel that stays open gives a negative value and fails here too.
      EXPECT_NEAR(secondsUntilOff(panel), 8.33, 1.5 / 60);
      EXPECT_EQ(m.take(), c.atEnd);
    }
    EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
    EXPECT_FALSE(panel.require<RewardedLoadingAds>().IsShowMedium);
    EXPECT_EQ(m.notifyReward.bound(), c.paidWith != nullptr);
    if (c.paidWith) {
      // The other callback is tested as well, so a delegate that matched both rewards would not
      // pass.
      Reward other = c.paidWith == &RewardedVideoAdz::Reward1 ? &RewardedVideoAdz::Reward2 : &RewardedVideoAdz::Reward1;
      EXPECT_TRUE(m.notifyReward.bindsTo(c.paidWith));
      EXPECT_FALSE(m.notifyReward.bindsTo(other));
    }
    EXPECT_EQ(errors(), Calls{});
  }
}

TEST_F(RewardedLoading, NoVideoByTheEndOfTheCountdownClosesWithoutOne) {
  RecordingMediation& m = addManager();
  scene->create("Rewards").add<RewardedVideoAdz>();
  h.prefs().setInt("Reward", 1);
  engine::Object& panel = addCountdownPanel("RewardedLoadingAds");
  panel.setActive(true);
  // Drops the calls made at opening, so that the last comparison holds those of the closing alone.
  // The manager's rewardedReady stays false throughout.
  m.take();
  // A positive time means the panel switched itself off within the limit; the helper returns a
  // negative value otherwise.
  EXPECT_GT(secondsUntilOff(panel), 0);
  EXPECT_EQ(m.take(), Calls{"HideMediumBannerEvent"});
  EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
}

TEST_F(RewardedLoading, WithoutAReachableRewardScreenThePanelStillCloses) {
  RecordingMediation& m = addManager();
  m.rewardedReady = true;
  h.prefs().setInt("Reward", 0);
  // No RewardedVideoAdz was added to this scene, though the video is ready and the index is a
  // known one. The panel must still close and clear "NotPause", at the price of one error line.
  engine::Object& panel = addCountdownPanel("RewardedLoadingAds");
  panel.setActive(true);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
  EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RewardedLoading, AnIndexChangedToAnUnknownValueWhileOpenClosesThePanel) {
  addManager();
  h.prefs().setInt("Reward", 0);
  engine::Object& panel = addCountdownPanel("RewardedLoadingAds");
  panel.setActive(true);
  // With no video ready the panel stays open, and ten frames are far short of the 8.33 second
  // countdown. A close right after the next frame can therefore only come from the changed index.
  h.stepFrames(10);
  h.prefs().setInt("Reward", 7);
  h.stepFrames(1);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
}

TEST_F(RewardedLoading, RewardEarnedAfterTheScreenWasUnloadedPaysNothing) {
  // The manager has to survive the scene change, because m and the delegate it holds are used
  // after the load.
  RecordingMediation& m = addManager(true);
  scene->create("Rewards").add<RewardedVideoAdz>();
  m.rewardedReady = true;
  h.prefs().setInt("Reward", 1);
  engine::Object& panel = addCountdownPanel("RewardedLoadingAds");
  panel.setActive(true);
  // Fatal on failure, since the delegate is called further down.
  ASSERT_TRUE(m.notifyReward.bound());

  h.runtime().newScene("menu");  // the level scene goes; the manager survives
  EXPECT_FALSE(RewardedVideoAdz::ins);
  // The delegate was bound to an object of the scene that is gone. Calling it must report false
  // and write no error.
  EXPECT_FALSE(m.notifyReward()) << "the player closes the video after the screen went";
  EXPECT_EQ(errors(), Calls{});
}

}  // namespace
}  // namespace adstest

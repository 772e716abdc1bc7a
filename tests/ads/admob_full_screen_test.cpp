// The ad manager's full-screen formats against the sandbox network: the interstitial, the
// rewarded video and the app-open ad, their gates, reloads, rewards and expiry.
#include <gtest/gtest.h>

#include <chrono>

#include "admob_fixture.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "state/constantss.h"

namespace adstest {
namespace {

using sb::Format;

// A screen that counts the rewards paid to it.
struct Payee : engine::Behaviour {
  int paid = 0;
  void Pay() { ++paid; }
};

// Adds a payee to the fixture's scene. The payee belongs to that scene and goes with it, so a test
// that opens another scene has to create a new one before it calls pay() again.
class FullScreenTest : public AdmobTest {
 protected:
  Payee* payee = nullptr;
  void SetUp() override {
    AdmobTest::SetUp();
    payee = &scene->create("Screen").add<Payee>();
  }
  // Binds whichever payee is current at the time of the call; a delegate made earlier keeps its
  // old target.
  RewardUserDelegate pay() { return RewardUserDelegate(*payee, &Payee::Pay); }
  // The ad on screen closes when the test says.
  void holdAds() { net->setAutoFinish(false); }
};

// Runs each case on a fresh manager and counts the requests made by one load call per format.
// Differences are compared, because the start-up loads have already added to the totals.
TEST_F(FullScreenTest, GatesPerFormatFollowReadinessRemoveAdsAndReachability) {
  // What each call does once the SDK is ready and nothing is held: whether it requests or shows.
  struct Case {
    const char* name;
    std::optional<int> removeAds;
    bool online;
    bool interstitialLoads, rewardedLoads, appOpenLoads;
  };
  // The "RemoveAds 2" row shows that only the exact value 1 turns ads off, not any value other
  // than 0. Rewarded loads pass under 1 but stop offline like the rest.
  const Case cases[] = {
      {"ads on, online", std::nullopt, true, true, true, true},
      {"RemoveAds 1", 1, true, false, true, false},
      {"RemoveAds 2", 2, true, true, true, true},
      {"offline", std::nullopt, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sb::SandboxConfig cfg = config();
    ready(cfg);  // start-up loads run with everything on
    // An ad that is already loaded would suppress its own request, so all three are dropped first
    // and the gate alone decides the outcome.
    m->DestroyInterstitialAd();
    m->DestroyRewardedlAd();
    m->DestroyAppOpenAd();
    if (c.removeAds) h.prefs().setInt("RemoveAds", *c.removeAds);
    setOnline(c.online);
    const int i0 = net->requests(Format::Interstitial), r0 = net->requests(Format::Rewarded), a0 = net->requests(Format::AppOpen);
    m->LoadInterstitial();
    m->LoadRewardedVideo();
    m->LoadAppOpenAd();
    EXPECT_EQ(net->requests(Format::Interstitial) - i0, c.interstitialLoads ? 1 : 0);
    EXPECT_EQ(net->requests(Format::Rewarded) - r0, c.rewardedLoads ? 1 : 0);
    EXPECT_EQ(net->requests(Format::AppOpen) - a0, c.appOpenLoads ? 1 : 0);
    // The manager goes, and a frame runs, before the shared state is reset for the next case. The
    // base SetUp is then called by name, which skips this class's override, so the payee is
    // created again by hand.
    h.runtime().destroy(m->object());
    h.stepFrames(1);
    TearDown();
    h.prefs().deleteKey("RemoveAds");
    setOnline(true);
    AdmobTest::SetUp();
    payee = &scene->create("Screen").add<Payee>();
  }
}

// A load in progress does not hold back another one; only an interstitial that is ready does. The
// third call, made after delivery, therefore leaves the count at 2.
TEST_F(FullScreenTest, TwoInterstitialLoadsInOneFrameIssueTwoRequests) {
  ready();
  m->DestroyInterstitialAd();
  const int before = net->requests(Format::Interstitial);
  lines();
  m->LoadInterstitial();
  m->LoadInterstitial();
  EXPECT_EQ(net->requests(Format::Interstitial) - before, 2);
  EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::Loading);
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob: inter ad :LoadRequest", "ZQ >> Admob: inter ad :LoadRequest"}));
  deliver();
  EXPECT_TRUE(m->IsInterstitialAdReady());
  m->LoadInterstitial();  // one is ready: no request
  EXPECT_EQ(net->requests(Format::Interstitial) - before, 2);
}

// Being offline changes the log line of a show but does not stop it, since the ad is already
// loaded. The reload after the close does need a connection.
TEST_F(FullScreenTest, InterstitialShowsOfflineAndClosingOfflineRequestsNothing) {
  ready();
  holdAds();
  setOnline(false);
  lines();
  m->ShowInterstitial();
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:iad:ShowCall:Offline", "ZQ >> Admob:iad:WillDisplay"}));
  ASSERT_TRUE(net->showingFullScreen());
  // The game stands still behind the ad: its events wait until it has closed.
  const double gameTime = h.runtime().time().time;
  deliver();
  EXPECT_EQ(lines(), Lines{});
  EXPECT_EQ(h.runtime().time().time, gameTime);
  EXPECT_TRUE(h.runtime().focusLost());
  const int before = net->requests(Format::Interstitial);
  net->clickShowing();
  net->closeShowing();
  deliver();
  // Everything that happened while the ad was up arrives in one batch after the close, in the
  // order it occurred: open, impression, paid event, click, close.
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:Interstitial Ad open.", "ZQ >> Admob:Interstitial Ad recorded an impression.",
                            "Interstitial ad received a paid event. (currency: USD, value: 9000", "ZQ >> Admob:Interstitial Ad recorded a click.",
                            "ZQ >> Admob: Interstitial Ad closed."}));
  EXPECT_FALSE(h.runtime().focusLost());
  EXPECT_FALSE(Constantss::isAdPlaying);
  EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::NotLoaded);
  EXPECT_EQ(net->requests(Format::Interstitial), before);
  // Online, a close requests the next one (and the shown ad is destroyed first).
  setOnline(true);
  // Accounts for the first of the two requests expected at the end; the second is the reload that
  // the online close triggers.
  m->LoadInterstitial();
  deliver();
  m->ShowInterstitial();
  net->closeShowing();
  // The result is dropped on purpose: this empties the console so that `got` holds only lines
  // written from the close onwards.
  lines();
  deliver();
  Lines got = lines();
  EXPECT_NE(std::find(got.begin(), got.end(), "ZQ >> Admob:Interstitial Ad Destroyed."), got.end());
  EXPECT_EQ(net->requests(Format::Interstitial), before + 2);
}

// Each show must write its call line and then its no-ad line, and come back without opening
// anything or paying the payee.
TEST_F(FullScreenTest, ShowsWithNothingToShowWriteTheirLineAndReturn) {
  sb::SandboxConfig c = config();
  // A fill of 0 in every entry lets the start-up loads complete without an ad, which gives the
  // NoInventory states checked below.
  c.fill.fill(0);
  ready(c);
  EXPECT_EQ(MediationHandler::iAdStatus, AdLoadingStatus::NoInventory);
  EXPECT_EQ(MediationHandler::rAdStatus, AdLoadingStatus::NoInventory);
  lines();
  m->ShowInterstitial();
  m->ShowRewardedVideo(pay());
  m->ShowAppOpenAd();
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:iad:ShowCall", "ZQ >> Admob:Interstitial Ad No Inventory.", "ZQ >> Admob:rad:ShowCall",
                            "ZQ >> Admob: Rewarded Ad No Inventory.", "ZQ >> Admob: AppOpen Ad:ShowCall", "ZQ >> Admob: AppOpen Ad: No Ad Loaded"}));
  deliver();
  EXPECT_EQ(payee->paid, 0);
  EXPECT_FALSE(net->showingFullScreen());
}

TEST_F(FullScreenTest, LoadFailuresAreLoggedWithTheNetworksMessage) {
  // Repeats "TestAdmob_ID" with units the network does not know. start() is used instead of
  // ready() so that the failures are still pending and can be captured by the deliver() that
  // follows.
  start(config(), sb::Delivery::Scripted, R"("TestAdmob_ID": {"ADMOB_INTERTITIAL_AD_ID": "typo/inter", "ADMOB_REWARDED_AD_ID": "typo/rewarded",
      "ADMOB_AppOpen_AD_ID": "typo/open", "ADMOB_MEDIUMBANNER_AD_ID": "typo/rect"})");
  lines();
  deliver();
  Lines got = lines();
  for (const char* line : {"ZQ >> Admob: Rewarded Ad failed to load with error: Ad unit 'typo/rewarded' is not known to this network.",
                           "ZQ >> Admob:Interstitial Ad failed to load with error: Ad unit 'typo/inter' is not known to this network.",
                           "ZQ >> Admob: AppOpen Ad : failed to load with error: Ad unit 'typo/open' is not known to this network.",
                           "ZQ >> Admob:mediumBanner:NoInventory :: Ad unit 'typo/rect' is not known to this network."})
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
  // The medium banner's failure must reach the shared status as well as the log.
  EXPECT_EQ(MediationHandler::mediumBannerStatus, AdLoadingStatus::NoInventory);
}

// Follows one video through to its reward. The count is taken after the opening events have been
// delivered, so the one extra request can only come from the close, and the final check shows that
// loading the next ad does not pay again.
TEST_F(FullScreenTest, WatchedRewardedVideoPaysOnceAndTheCloseLoadsTheNext) {
  ready();
  holdAds();
  lines();
  m->ShowRewardedVideo(pay());
  EXPECT_EQ(lines(), (Lines{"ZQ >> Admob:rad:ShowCall", "ZQ >> Admob: Rewarded Ad WillDisplay."}));
  deliver();
  const int before = net->requests(Format::Rewarded);
  net->finishShowing();
  deliver();
  EXPECT_EQ(payee->paid, 1);
  Lines got = lines();
  EXPECT_NE(std::find(got.begin(), got.end(), "ZQ >> give reward to user after watching Rewarded Ad"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "ZQ >> Admob: Rewarded Ad closed."), got.end());
  EXPECT_EQ(net->requests(Format::Rewarded), before + 1);
  deliver();
  EXPECT_TRUE(m->IsRewardedAdReady());
  EXPECT_EQ(payee->paid, 1);
}

// The reload hangs on the close and not on the reward, so an early close still brings the next
// video.
TEST_F(FullScreenTest, RewardedVideoClosedEarlyPaysNothingAndStillLoadsTheNext) {
  ready();
  holdAds();
  m->ShowRewardedVideo(pay());
  deliver();
  const int before = net->requests(Format::Rewarded);
  // The configured video lasts 10 seconds; stopping at 5 leaves the reward unearned.
  net->playShowing(5);
  net->closeShowing();
  deliver();
  EXPECT_EQ(payee->paid, 0);
  EXPECT_EQ(net->requests(Format::Rewarded), before + 1);
}

// The offline check has to come before the new delegate is stored. The first show sets `other` as
// the target and is closed without a reward; the offline show must then return silently, leaving
// that target in place.
TEST_F(FullScreenTest, RewardedShowOfflineDoesNothingAndKeepsTheEarlierDelegate) {
  ready();
  holdAds();
  Payee& other = scene->create("Other").add<Payee>();
  m->ShowRewardedVideo(RewardUserDelegate(other, &Payee::Pay));
  net->closeShowing();
  deliver();
  // Makes sure a video is on hand, so that the missing connection is what blocks the next show.
  m->LoadRewardedVideo();
  deliver();
  setOnline(false);
  lines();
  m->ShowRewardedVideo(pay());
  EXPECT_EQ(lines(), Lines{});
  EXPECT_FALSE(net->showingFullScreen());
  EXPECT_EQ(AdmobAdsManager::NotifyReward.target(), &other);
}

// Here the flag is set before start-up, so the initial loads run under it too. Interstitial calls
// return without a line, while a rewarded video goes through load, show and payment.
TEST_F(FullScreenTest, RemoveAdsLeavesRewardedVideosWorking) {
  h.prefs().setInt("RemoveAds", 1);
  ready();
  lines();
  m->LoadInterstitial();
  m->ShowInterstitial();
  EXPECT_EQ(lines(), Lines{});
  EXPECT_TRUE(m->IsRewardedAdReady());
  m->ShowRewardedVideo(pay());
  net->finishShowing();
  deliver();
  EXPECT_EQ(payee->paid, 1);
}

// Splits delivery in two to hit the gap between a reward being earned and being paid: the network
// releases it, the scene is replaced, and only then do frames run the queued callback.
TEST_F(FullScreenTest, RewardEarnedAsTheScreenIsUnloadedPaysNobodyAndTouchesNothing) {
  ready();
  holdAds();
  // This reference empties when its target is destroyed, which proves that the payee was gone when
  // the reward came through.
  engine::Ref<Payee> screen(payee);
  m->ShowRewardedVideo(pay());
  deliver();
  net->finishShowing();
  // The reward reaches the worker; before the queue drains, the screen's scene goes.
  net->deliverAll();
  // Destroys the payee while its reward is still queued. The reward line is written all the same,
  // but nobody is paid.
  scene = &h.runtime().newScene("next scene");
  h.stepFrames(2);
  EXPECT_FALSE(screen);
  EXPECT_TRUE(h.console().contains("ZQ >> give reward to user after watching Rewarded Ad"));
  // A new screen's later reward is paid to it, once.
  payee = &scene->create("Screen").add<Payee>();
  // Lets the reload requested by the close finish, so the new screen has a video to show.
  deliver();
  ASSERT_TRUE(m->IsRewardedAdReady());
  m->ShowRewardedVideo(pay());
  net->finishShowing();
  deliver();
  EXPECT_EQ(payee->paid, 1);
}

TEST_F(FullScreenTest, AppOpenAdExpiresFourHoursAfterItLoaded) {
  struct Case {
    std::chrono::seconds later;
    bool shows;
  };
  // The limit is exclusive: one second short of four hours still shows, exactly four hours does
  // not. The nine-hour case is well past it.
  for (Case c : {Case{std::chrono::hours(4) - std::chrono::seconds(1), true}, Case{std::chrono::hours(4), false}, Case{std::chrono::hours(9), false}}) {
    SCOPED_TRACE(c.later.count());
    // Set back before loading, so that the later jump measures the ad's age and not the previous
    // case's shift.
    h.device().setClockOffset(std::chrono::seconds(0));
    ready();
    holdAds();
    ASSERT_TRUE(m->IsAppOpenAdAvailable());
    // The device clock jumps forward.
    h.device().setClockOffset(c.later);
    lines();
    m->ShowAppOpenAd();
    const Lines expected{"ZQ >> Admob: AppOpen Ad:ShowCall", c.shows ? "ZQ >> Admob: AppOpen Ad:WillDisplay" : "ZQ >> Admob: AppOpen Ad: No Ad Loaded"};
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(net->showingFullScreen(), c.shows);
    net->closeShowing();
    // Counted after the close and before delivery, so a reload started by the close event would
    // show up.
    const int requests = net->requests(Format::AppOpen);
    deliver();
    EXPECT_EQ(net->requests(Format::AppOpen), requests);  // never reloaded
    h.runtime().destroy(m->object());
    h.stepFrames(1);
    TearDown();
    AdmobTest::SetUp();
  }
  h.device().setClockOffset(std::chrono::seconds(0));
}

// The state callback logs at once but leaves the show to the next frame. Going to the background
// adds only its own line, which is why a single show call appears in the list.
TEST_F(FullScreenTest, ForegroundShowsTheAppOpenAdThroughTheExecutor) {
  ready();
  holdAds();
  lines();
  m->OnAppStateChanged(sdk::ads::AppState::Background);
  m->OnAppStateChanged(sdk::ads::AppState::Foreground);
  EXPECT_FALSE(net->showingFullScreen());  // queued to the main thread
  h.stepFrames(1);
  EXPECT_TRUE(net->showingFullScreen());
  EXPECT_EQ(lines(), (Lines{"App State is Background", "App State is Foreground", "ZQ >> Admob: AppOpen Ad:ShowCall", "ZQ >> Admob: AppOpen Ad:WillDisplay"}));
}

}  // namespace
}  // namespace adstest

// The start scene as a player meets it: the first-run consent screen, the splash, and the
// hand-off to the menu 12.1 seconds after the splash shows.
#include "ads/admob_ads_manager.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "services/splash_progress.h"
#include "tests/services/start_fixture.h"
#include "state/constantss.h"

namespace starttest {
namespace {

constexpr const char* kUntick = "Canvas/ConsentUntick";
constexpr const char* kTick = "Canvas/ConsentTick";
constexpr const char* kSplash = "Canvas/Splash";
// One frame at 60 a second, about 16.7 ms. The 1.5-frame tolerance used below is 25 ms, so a
// measured time may be one frame off but not two.
constexpr double kFrame = 1.0 / 60;

TEST_F(StartTest, FirstLaunchWaitsForOkThenTheMenuLoads12_1SecondsLater) {
  launch();
  EXPECT_TRUE(active(kUntick));
  EXPECT_FALSE(active(kTick));
  EXPECT_FALSE(active(kSplash));
  // Thirty seconds is well past 12.1, so a hand-off started by the launch itself would show here;
  // pendingLoad at -1 also rules out a load still waiting.
  h->advance(30);
  EXPECT_EQ(scene(), 0) << "nothing happens until OK";
  EXPECT_EQ(rt().pendingLoad(), -1);

  click(std::string(kUntick) + "/Panel/OkButton");  // OK on the unticked face
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 1);
  EXPECT_TRUE(active(kSplash));
  EXPECT_FALSE(active(kUntick));
  EXPECT_FALSE(active(kTick));
  EXPECT_NEAR(secondsUntilMenu(), 12.1, 1.5 * kFrame);
  EXPECT_TRUE(errors().empty()) << errors().front();

  launch();  // the second launch goes straight to the splash
  EXPECT_TRUE(active(kSplash));
  EXPECT_FALSE(active(kUntick));
  EXPECT_FALSE(active(kTick));
  EXPECT_NEAR(secondsUntilMenu(), 12.1, 1.5 * kFrame);
}

TEST_F(StartTest, TheTickBoxSwitchesFacesAndOkStoresConsentFromEither) {
  launch();
  click(std::string(kUntick) + "/Panel/AgreeRow/TickBox");
  EXPECT_TRUE(active(kTick));
  EXPECT_FALSE(active(kUntick));
  click(std::string(kTick) + "/Panel/AgreeRow/TickBox");
  EXPECT_FALSE(active(kTick));
  EXPECT_TRUE(active(kUntick));
  // Back to the ticked face, so that OK is pressed there; the first-launch test presses it on the
  // unticked one.
  click(std::string(kUntick) + "/Panel/AgreeRow/TickBox");
  click(std::string(kTick) + "/Panel/OkButton");
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 1);
  EXPECT_FALSE(active(kTick));
  EXPECT_FALSE(active(kUntick));
  EXPECT_TRUE(active(kSplash));
  // Three tick box clicks came before OK, so a count of 1 shows that switching faces starts no
  // hand-off.
  EXPECT_EQ(controller().handOffs(), 1);
}

TEST_F(StartTest, WithdrawingBringsTheConsentScreenBackOnTheNextLaunchOnly) {
  launchWithConsentAd(1);
  EXPECT_TRUE(active(kSplash));
  controller().On_withdraw();
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 0);
  EXPECT_TRUE(active(kSplash)) << "nothing changes on screen";
  // Accepts about 12.058 to 12.108 s; a hand-off cancelled by the withdrawal would not arrive at
  // all.
  EXPECT_NEAR(secondsUntilMenu(), 12.1 - kFrame, 1.5 * kFrame) << "the running hand-off goes on";

  launch();
  EXPECT_TRUE(active(kUntick));
  EXPECT_FALSE(active(kSplash));

  // The main-screen consent button stores the answer and starts nothing.
  controller().On_consentokMainbutton();
  EXPECT_EQ(prefs().getInt(Constantss::kConsentAd), 1);
  EXPECT_EQ(controller().handOffs(), 0);
  EXPECT_TRUE(active(kUntick));
  // Longer than the 12.1 s a hand-off takes, so one started by the button would have reached scene
  // 1 by now.
  h->advance(15);
  EXPECT_EQ(scene(), 0);
}

TEST_F(StartTest, TheSplashSetsTimeScaleOneAndItsBarFillsOverTwelveSeconds) {
  launchWithConsentAd(1);
  EXPECT_EQ(rt().timeScale(), 1.0f);
  auto* progress = rt().findObjectOfType<SplashProgress>();
  ASSERT_NE(progress, nullptr);
  h->advance(6);
  EXPECT_NEAR(progress->elapsed(), 6, 2 * kFrame);
  // Brings the total to 11.9 s, 0.2 s before the hand-off. Scene 0 is then still loaded, so
  // progress, found in it, can still be read.
  h->advance(5.9);
  EXPECT_EQ(scene(), 0);
  EXPECT_GT(progress->elapsed(), 11.8f);
}

TEST_F(StartTest, TheHandOffWaitsInScaledTimeAndTheSceneStartsAtScaleOne) {
  launch();
  // Frozen before the click, so the hand-off has no running time from its first frame on.
  rt().setTimeScale(0);
  click(std::string(kUntick) + "/Panel/OkButton");
  h->advance(13);
  EXPECT_EQ(scene(), 0) << "frozen time holds the hand-off";
  h->loadScene(0);  // the scene starting again, with the time still frozen
  // The OK click above stored the consent, so this start goes to the splash without a click. The
  // one frame stepped here comes off the countdown, hence 12.1 - kFrame below.
  h->stepFrames(1);
  EXPECT_EQ(rt().timeScale(), 1.0f);
  EXPECT_TRUE(active(kSplash));
  EXPECT_NEAR(secondsUntilMenu(), 12.1 - kFrame, 1.5 * kFrame);
}

TEST_F(StartTest, TheLinksOpenThroughTheDeviceAndMoreAppsNeedsTheNetwork) {
  launch();
  // Kept as a reference so the counts below follow each address the device opens.
  const auto& opened = h->device().openedUrls();
  h->device().overrideReachability(engine::Reachability::None);
  click(std::string(kUntick) + "/MoreAppsButton");
  EXPECT_TRUE(opened.empty()) << "offline, more apps opens nothing";
  click(std::string(kUntick) + "/Panel/PrivacyButton");
  ASSERT_EQ(opened.size(), 1u) << "the privacy page opens online or not";
  EXPECT_EQ(opened[0], controller().PrivacyLink);
  EXPECT_TRUE(opened[0].starts_with("https://"));

  h->device().overrideReachability(engine::Reachability::Carrier);
  click(std::string(kUntick) + "/MoreAppsButton");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], controller().MoreAppsLink);

  // An address that is not http or https is refused by the device, with a line saying why.
  controller().MoreAppsLink = "file:///etc/passwd";
  controller().PrivacyLink = "javascript:alert(1)";
  // The device still reports a carrier network here, so MoreApps gets past its network check and
  // the refusal comes from the address alone.
  controller().MoreApps();
  controller().PrivacyOpen();
  EXPECT_EQ(opened.size(), 2u);
  int refusals = 0;
  for (const std::string& line : h->console().texts()) refusals += line.find("only http and https addresses are opened") != std::string::npos;
  EXPECT_EQ(refusals, 2);
}

TEST_F(StartTest, TheAppOpenAdAtTwelveSecondsNeedsAManagerTheNetworkAndAdsOn) {
  constexpr const char* kShowCall = "ZQ >> Admob: AppOpen Ad:ShowCall";
  constexpr const char* kShown = "ZQ >> Admob: AppOpen Ad:WillDisplay";
  // asked means the show call was logged, shown that the ad was displayed. They differ only in the
  // nofill row, where the manager is asked but has nothing to display.
  struct Case {
    const char* name;
    const char* ads;
    bool online;
    int removeAds;
    bool manager;
    bool asked, shown;
  } cases[] = {
      {"a loaded ad", "fill", true, 0, true, true, true},
      {"none loaded: the manager shows nothing", "nofill", true, 0, true, true, false},
      {"offline", "fill", false, 0, true, false, false},
      {"RemoveAds 1", "fill", true, 1, true, false, false},
      {"RemoveAds 2 is ads on", "fill", true, 2, true, true, true},
      {"no ad manager in the start scene", "fill", true, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adsMode = c.ads;
    reachability = c.online ? engine::Reachability::Carrier : engine::Reachability::None;
    withoutAdManager = !c.manager;
    launchWithConsentAd(1, c.removeAds);
    const double from = rt().time().time;
    // Stops at the show call, or at the menu for rows that expect no call. In the asked rows the
    // scene must still be 0, since the ad comes 0.1 s before the hand-off.
    h->runUntil([&] { return logged(kShowCall) || scene() == 1; }, 20);
    if (c.asked) {
      EXPECT_TRUE(logged(kShowCall));
      EXPECT_NEAR(rt().time().time - from, 12 - kFrame, 1.5 * kFrame) << "at 12 s on the splash";
      EXPECT_EQ(scene(), 0) << "before the menu";
    }
    h->runUntil([&] { return scene() == 1; }, 20);
    EXPECT_NEAR(rt().time().time - from, 12.1 - kFrame, 1.5 * kFrame) << "the menu on time either way";
    // Two frames into the menu, so a late show or display line would be caught by the final log
    // checks.
    h->stepFrames(2);
    EXPECT_EQ(logged(kShowCall), c.asked);
    EXPECT_EQ(logged(kShown), c.shown);
    EXPECT_EQ(static_cast<bool>(AdmobAdsManager::Instance), c.manager) << "the start scene's manager lives on in the menu";
    for (const std::string& e : errors())  // offline, the consent update fails; nothing else does
      EXPECT_TRUE(!c.online && e.starts_with("GDPRS: consent information update failed")) << e;
  }
}

}  // namespace
}  // namespace starttest

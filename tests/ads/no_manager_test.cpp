// Every placement in a scene without an ad manager: countdowns run and close, nothing else
// happens, and no error is written.
#include "engine/prefs.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using NoManager = PlacementTest;

TEST_F(NoManager, CountdownsRunAndCloseAndTheRestDoesNothing) {
  // With FirstTIme at 0 LoadingDelay makes no interstitial calls, so the path that needs a manager
  // would not be reached.
  h.prefs().setInt("FirstTIme", 1);
  h.prefs().setInt("Reward", 1);
  struct Countdown {
    const char* type;
    const char* fields;
    double seconds;
  };
  // LoadingDelay and RewardedLoadingAds keep the default speed, 10 / 1.2 = 8.33 s.
  // InterstitialMatching goes to 9 when it is online without a manager, 10 / 9 = 1.11 s.
  const Countdown countdowns[] = {
      {"LoadingDelay", R"("IsInterstitial": true, "IsMediumRactangle": true)", 8.33},
      {"InterstitialMatching", "", 1.11},
      {"RewardedLoadingAds", "", 8.33},
  };
  for (const Countdown& c : countdowns) {
    SCOPED_TRACE(c.type);
    scene = &h.runtime().newScene(c.type);
    engine::Object& panel = addCountdownPanel(c.type, c.fields);
    panel.setActive(true);
    EXPECT_NEAR(secondsUntilOff(panel), c.seconds, 1.5 / 60);
    EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
  }
  scene = &h.runtime().newScene("on and off");
  // The object is active when it is created, so the activation code of all five placements runs
  // during loading; switching it off then runs their other half.
  engine::Object& o = addObject(R"({"name": "Panel", "components": [{"type": "BannerAdz"},
      {"type": "ShowMediumRectangle", "IsShowMedium": true}, {"type": "Loading_withad"},
      {"type": "Show_Admob_InterstitialAd"}, {"type": "LoadInterstitial"}]})");
  h.stepFrames(1);
  o.setActive(false);
  h.stepFrames(1);
  // This is the test's only look at the errors, so it stands for the countdowns above as well.
  EXPECT_EQ(errors(), Calls{});
}

}  // namespace
}  // namespace adstest

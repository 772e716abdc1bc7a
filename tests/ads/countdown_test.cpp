// The loading countdowns: how long the bar takes at each speed, the percent label, and the
// state a completed countdown leaves behind.
#include "ads/interstitial_matching.h"
#include "ads/loading_delay.h"
#include "ads/rewarded_loading_ads.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using Countdown = PlacementTest;

enum class Manager { None, NothingReady, InterstitialReady };

// get gives null for a component that is not there, so the types are tried in turn. The last one
// uses require because a countdown panel with neither of the others must hold it.
float loadingTimeOf(engine::Object& panel) {
  if (auto* d = panel.get<LoadingDelay>()) return d->Loading_Time;
  if (auto* r = panel.get<RewardedLoadingAds>()) return r->Loading_Time;
  return panel.require<InterstitialMatching>().Loading_Time;
}

// The bar gains Loading_Time / 10 per second. At 1.2 it shows 12% after one second and closes
// after 10 / 1.2 = 8.33 s; at 8 it shows 80% and closes after 1.25 s.
TEST_F(Countdown, BarFillsInTenSecondsOverLoadingTimeAndClosesWithLabelZero) {
  struct Case {
    const char* name;
    const char* type;
    const char* fields;
    Manager manager;
    double seconds;
    const char* labelAfterOneSecond;
  };
  const Case cases[] = {
      {"default speed 1.2", "LoadingDelay", "", Manager::None, 8.33, "<size=25>12%</size>"},
      {"interstitial ready: 5", "LoadingDelay", R"("IsInterstitial": true)", Manager::InterstitialReady, 2.0,
       "<size=25>50%</size>"},
      {"raised by the manager: 8", "InterstitialMatching", R"("Loading_Time": 8)", Manager::NothingReady, 1.25,
       "<size=150>80%</size>"},
      {"raised while closed: 8", "RewardedLoadingAds", R"("Loading_Time": 8)", Manager::None, 1.25,
       "<size=100>80%</size>"},
      {"no manager, online: 9", "InterstitialMatching", "", Manager::None, 1.11, "<size=150>90%</size>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = &h.runtime().newScene(c.name);
    // Readiness is set while there is no panel yet, because the panel picks its speed when it
    // opens.
    if (c.manager != Manager::None) addManager().interstitialReady = c.manager == Manager::InterstitialReady;
    engine::Object& panel = addCountdownPanel(c.type, c.fields);
    panel.setActive(true);
    h.stepFrames(60);
    EXPECT_EQ(panel.find("Label")->require<engine::Text>().text(), c.labelAfterOneSecond);
    // The 1 stands for the 60 frames already stepped. Closing falls on a whole frame, so the
    // tolerance is one and a half frames.
    EXPECT_NEAR(1 + secondsUntilOff(panel), c.seconds, 1.5 / 60);
    EXPECT_EQ(panel.find("Label")->require<engine::Text>().text(), "0");
    EXPECT_EQ(panel.find("Bar")->require<engine::Slider>().value(), 0);
    // Each row ends at 1.2, whichever speed it ran at: closing resets the speed, so a raised value
    // does not carry over to the next opening.
    EXPECT_FLOAT_EQ(loadingTimeOf(panel), 1.2f);
    EXPECT_EQ(errors(), Calls{});
  }
}

}  // namespace
}  // namespace adstest

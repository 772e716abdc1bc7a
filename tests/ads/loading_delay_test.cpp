// LoadingDelay: which ads a loading panel asks for, when it closes, and what it leaves behind.
#include <optional>

#include "ads/loading_delay.h"
#include "engine/prefs.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using LoadingDelayTest = PlacementTest;

// Runs each row in a new scene with its own manager and records the calls over the panel's whole
// life. FirstTIme 0 suppresses the interstitial calls but not the speed: a ready interstitial
// still closes the panel in 10 / 5 = 2 s.
TEST_F(LoadingDelayTest, AdCallsAndDurationByFlagsReadinessAndPreferences) {
  struct Case {
    const char* name;
    const char* fields;
    bool interstitialReady, mediumReady;
    int firstTime;
    bool online;
    Calls calls;  ///< over the whole life of the panel, opening to close
    double seconds;
  };
  const char* inter = R"("IsInterstitial": true)";
  const char* medium = R"("IsMediumRactangle": true)";
  const char* both = R"("IsInterstitial": true, "IsMediumRactangle": true)";
  // A rectangle panel hides the rectangle on closing even if it was only requested, unless
  // IsMediumOnPanel is set. Offline, a ready interstitial does not raise the speed either, so that
  // row takes the default 8.33 s.
  const Case cases[] = {
      {"interstitial ready", inter, true, false, 1, true, {"ShowInterstitial"}, 2.0},
      {"interstitial ready, first level not started", inter, true, false, 0, true, {}, 2.0},
      {"no interstitial yet: requested, shown unasked", inter, false, false, 1, true,
       {"LoadInterstitial", "ShowInterstitial"}, 8.33},
      {"no interstitial, first level not started", inter, false, false, 0, true, {}, 8.33},
      {"rectangle ready, hidden on close", medium, false, true, 1, true,
       {"ShowMediumBanner(4)", "HideMediumBannerEvent"}, 8.33},
      {"rectangle ready, left on the panel", R"("IsMediumRactangle": true, "IsMediumOnPanel": true)", false, true, 1,
       true, {"ShowMediumBanner(4)"}, 8.33},
      {"no rectangle yet: requested, not shown", medium, false, false, 1, true,
       {"LoadMediumBanner", "HideMediumBannerEvent"}, 8.33},
      {"offline: no ad calls at all", both, true, true, 1, false, {}, 8.33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = &h.runtime().newScene(c.name);
    RecordingMediation& m = addManager();
    m.interstitialReady = c.interstitialReady;
    m.mediumReady = c.mediumReady;
    h.prefs().setInt("FirstTIme", c.firstTime);
    setOnline(c.online);
    engine::Object& panel = addCountdownPanel("LoadingDelay", c.fields);
    panel.setActive(true);
    h.stepFrames(1);
    // NotPause is 1 while the panel is open and back at 0 once it has closed, so it has to be read
    // before the countdown is run out.
    EXPECT_EQ(h.prefs().getInt("NotPause"), 1);
    // The frame stepped above is added back, as the helper measures only from its own call.
    EXPECT_NEAR(1.0 / 60 + secondsUntilOff(panel), c.seconds, 1.5 / 60);
    // The list is compared in order, so the show or load call has to come before the hide call
    // made on closing.
    EXPECT_EQ(m.take(), c.calls);
    EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
    // Closing only deactivates the panel, so Ins still points to it; opening the next row's panel
    // replaces it.
    EXPECT_EQ(LoadingDelay::Ins.get(), panel.get<LoadingDelay>());
  }
}

TEST_F(LoadingDelayTest, AdsOffClosesInTheFirstLateFrameKeepingBarLabelAndSpeed) {
  RecordingMediation& m = addManager();
  m.interstitialReady = true;
  h.prefs().setInt("RemoveAds", 1);
  h.prefs().setInt("FirstTIme", 1);
  engine::Object& panel = addCountdownPanel("LoadingDelay", R"("IsInterstitial": true, "Loading_Time": 3)");
  auto& bar = panel.find("Bar")->require<engine::Slider>();
  auto& label = panel.find("Label")->require<engine::Text>();
  // Neither value is one that a finished countdown leaves (0 and "0"), so the checks below can
  // tell an early close from a normal one.
  bar.setValue(0.4f);
  label.setText("40%");

  panel.setActive(true);
  EXPECT_EQ(h.prefs().getInt("NotPause"), 1);
  h.stepFrames(1);
  // The panel is still open after setActive(true), with NotPause at 1, and needs one frame to
  // close. Offline InterstitialMatching, by contrast, closes inside the activation itself.
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(h.prefs().getInt("NotPause"), 0);
  EXPECT_FLOAT_EQ(bar.value(), 0.4f);
  EXPECT_EQ(label.text(), "40%");
  EXPECT_FLOAT_EQ(panel.require<LoadingDelay>().Loading_Time, 5) << "an interstitial was ready when it opened";
  EXPECT_EQ(m.take(), Calls{});
}

TEST_F(LoadingDelayTest, OpeningOverAPausedScreenRunsAgainFromTheTemplate) {
  engine::Object& panel = addCountdownPanel("LoadingDelay");
  panel.setActive(true);
  // Only runs the first countdown to its end; the time it took does not matter here.
  secondsUntilOff(panel);
  auto& label = panel.find("Label")->require<engine::Text>();
  ASSERT_EQ(label.text(), "0");

  h.runtime().setTimeScale(0);
  panel.setActive(true);
  // Opening the panel restores the time scale. At 0 the bar would not move and the panel would
  // never close.
  EXPECT_EQ(h.runtime().timeScale(), 1);
  h.stepFrames(30);
  // Thirty frames are half a second, and 0.5 * 12% is 6%. The label held a plain "0" before, so
  // the size tag comes from a template the panel kept and not from the label's current text.
  EXPECT_EQ(label.text(), "<size=25>6%</size>");
}

}  // namespace
}  // namespace adstest

// InterstitialMatching: a bar that waits for the interstitial, offline and online.
#include "ads/interstitial_matching.h"
#include "engine/prefs.h"
#include "engine/ui/slider.h"
#include "placement_fixture.h"

namespace adstest {
namespace {

using InterstitialMatchingTest = PlacementTest;

TEST_F(InterstitialMatchingTest, OfflineClosesAtOnceAndKeepsItsSpeed) {
  RecordingMediation& m = addManager();
  setOnline(false);
  engine::Object& panel = addCountdownPanel("InterstitialMatching", R"("Loading_Time": 3)");
  panel.setActive(true);
  // No frame has been stepped: the panel switches itself off inside setActive(true), before
  // NotPause is ever written.
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FLOAT_EQ(panel.require<InterstitialMatching>().Loading_Time, 3);
  EXPECT_EQ(m.take(), Calls{});
  EXPECT_FALSE(h.prefs().hasKey("NotPause"));
}

TEST_F(InterstitialMatchingTest, CrawlsUntilTheInterstitialArrivesThenFinishesAndShowsIt) {
  RecordingMediation& m = addManager();
  engine::Object& panel = addCountdownPanel("InterstitialMatching");
  auto& bar = panel.find("Bar")->require<engine::Slider>();
  panel.setActive(true);
  EXPECT_EQ(m.take(), Calls{"LoadInterstitial"});

  h.advance(2);
  // Two seconds at 1.2 / 10 per second give 0.24.
  EXPECT_NEAR(bar.value(), 0.24, 0.003) << "0.12 per second at the default speed";
  InterstitialMatching::ins->Loading_Time = 8;  // what the manager does when the load succeeds
  // The bar has 0.76 left and now gains 0.8 per second, so it needs 0.76 / 0.8 = 0.95 s. The new
  // speed acts on the running countdown from where the bar stands.
  EXPECT_NEAR(secondsUntilOff(panel), 0.95, 1.5 / 60);
  EXPECT_EQ(m.take(), Calls{"ShowInterstitial"});
}

TEST_F(InterstitialMatchingTest, AReadyInterstitialIsShownAfterTheFastBar) {
  RecordingMediation& m = addManager();
  m.interstitialReady = true;
  engine::Object& panel = addCountdownPanel("InterstitialMatching");
  panel.setActive(true);
  // A ready interstitial raises the speed to 9, and 10 / 9 = 1.11 s. No LoadInterstitial is
  // recorded, since there is nothing to request.
  EXPECT_NEAR(secondsUntilOff(panel), 1.11, 1.5 / 60);
  EXPECT_EQ(m.take(), Calls{"ShowInterstitial"});
}

}  // namespace
}  // namespace adstest

// The level screen's hint with too few coins, in the game as it starts: the start scene's ad
// manager and the sandbox ad network, the menu's Play, then the hint's video watched to its end.
#include <string>

#include "ads/mediation_handler.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "state/constantss.h"
#include "tests/services/start_fixture.h"
#include "ui/level_hint.h"

namespace starttest {
namespace {

constexpr const char* kHintButton = "Canvas/Hud/HintButton";

struct HintVideo : StartTest {
  /// From a launch with consent stored to the first level, its hint button shown.
  void toFirstLevel() {
    launchWithConsentAd(1);
    ASSERT_LT(secondsUntilMenu(), 20);
    click("Canvas/MainPanel/PlayButton");
    ASSERT_TRUE(h->runUntil([&] { return scene() == 2 && rt().find(kHintButton) && active(kHintButton); }, 20));
  }
  LevelHint& hint() { return *rt().findObjectOfType<LevelHint>(); }
};

TEST_F(HintVideo, TheGamesAdManagerPlaysTheVideoAndItsRewardMarksACar) {
  adsMode = "fill";
  toFirstLevel();
  ASSERT_EQ(prefs().getInt(Constantss::kTotalCash), 0);
  auto* ads = rt().findObjectOfType<MediationHandler>();
  ASSERT_NE(ads, nullptr) << "the start scene's ad manager lives on into the level";
  ASSERT_TRUE(h->runUntil([&] { return ads->IsRewardedAdReady(); }, 30));
  click(kHintButton);
  EXPECT_EQ(hint().phase(), LevelHint::Phase::VideoAsked);
  ASSERT_TRUE(h->runUntil([&] { return hint().markedCar() != nullptr; }, 60)) << "the watched video pays the hint";
  EXPECT_TRUE(logged("ZQ >> give reward to user after watching Rewarded Ad"));
  EXPECT_EQ(hint().markedCar()->name(), "red");
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 0);
  EXPECT_FALSE(active("Canvas/Hud/HintNotice"));
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(HintVideo, WithNoVideoFromTheNetworkTheNoticeShowsAndNothingElse) {
  adsMode = "nofill";
  toFirstLevel();
  h->advance(5);
  click(kHintButton);
  EXPECT_TRUE(active("Canvas/Hud/HintNotice"));
  EXPECT_EQ(hint().phase(), LevelHint::Phase::Idle);
  h->advance(10);
  EXPECT_EQ(hint().markedCar(), nullptr);
  EXPECT_EQ(prefs().getInt(Constantss::kTotalCash), 0);
}

}  // namespace
}  // namespace starttest

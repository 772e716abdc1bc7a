// Winning a level: the last car out, the complete screen on its timer, the coins, the "loop"
// rotation of the loading panels, and the level advance of Next and Home.
#include <climits>

#include "engine/audio.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/vexlot_manager.h"
#include "level_screen_fixture.h"
#include "state/level_progress.h"
#include "ui/complete_fanfare.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

using LevelComplete = LevelScreen;

TEST_F(LevelComplete, LastCarOutGivesConfettiAtOnceThenTheCompleteScreenOnItsTimer) {
  startLevel(0);
  EXPECT_EQ(errorLines(), 0u) << h->console().texts().front();
  tapCar(0, "red");
  tapCar(0, "green");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 2; }, 10));
  // The last car leaves after the level's count of its cars, so its exit completes the level.
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->TotalNumberCars == 3; }, 3));
  tapCar(0, "blue");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 3; }, 10));

  EXPECT_TRUE(active("Levels/level_000/Confetti"));
  EXPECT_FALSE(active("Canvas/LevelComplete"));
  h->advance(1.95);
  EXPECT_FALSE(active("Canvas/LevelComplete"));
  EXPECT_EQ(prefs().getInt("TotalCash"), 0);
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete"));
  EXPECT_EQ(prefs().getInt("TotalCash"), 150);
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "150 $");
  EXPECT_FALSE(active("Canvas/Hud/PauseButton"));
  EXPECT_FALSE(active("Canvas/Hud/Moves"));
  EXPECT_FALSE(active("Music"));
  EXPECT_TRUE(active("Canvas/LoadingNoInterstitial"));
  EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel"));

  h->advance(2.9);
  EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel"));
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete/CompletePanel"));
  EXPECT_TRUE(active("Canvas/CoinBar"));
  EXPECT_FALSE(active("Canvas/LoadingNoInterstitial"));
  EXPECT_FALSE(active("Canvas/LevelComplete/NextButton"));
  h->advance(2.9);
  EXPECT_FALSE(active("Canvas/LevelComplete/NextButton"));
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete/NextButton"));

  click("Canvas/LevelComplete/NextButton");
  EXPECT_EQ(sceneIndex(), kMenuScene);
  EXPECT_EQ(prefs().getInt("MainMenu"), 1);
  EXPECT_EQ(prefs().getInt("Level1"), 1);
  EXPECT_EQ(prefs().getInt("Level1_Unlocked"), 1);
  EXPECT_EQ(errorLines(), 0u);
}

// The win moment: the win sound bursts with the confetti over the lot where the last car left;
// the complete panel rises into place while coins fly into the coin bar. The balance there is the
// new one at once, from the completion on and on every frame of the fanfare; the Next button comes
// 6 s after the completion.
TEST_F(LevelComplete, WinSoundsWithTheConfettiAndThePanelRisesWhileTheBalanceShowsAtOnce) {
  prefs().setInt("TotalCash", 1000);
  startLevel(0);
  tapCar(0, "red");
  tapCar(0, "green");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->TotalNumberCars == 3; }, 3));
  tapCar(0, "blue");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 3; }, 10));
  engine::Object& confetti = find("Levels/level_000/Confetti");
  ASSERT_TRUE(confetti.activeInHierarchy());
  std::vector<std::string> playing;
  for (auto& b : confetti.behaviours())
    if (auto* a = dynamic_cast<engine::AudioSource*>(b.get()); a && a->isPlaying()) playing.push_back(a->clip->name);
  EXPECT_EQ(playing, (std::vector<std::string>{"confetti", "win"}));
  const engine::Vec3 burst = confetti.transform().position();
  const engine::Vec3 blue = car(0, "blue").transform().position();
  EXPECT_NEAR(burst.x, blue.x, 0.5f) << "over the lot, where the last car left";
  EXPECT_GT(burst.z * blue.z, 0.0f);

  ASSERT_TRUE(h->runUntil([] { return VexlotUiManager::instance->hasCompleted(); }, 3));
  const double completedAt = h->runtime().time().time;
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "1150 $");
  engine::Object& panel = find("Canvas/LevelComplete/CompletePanel");
  bool steady = true;
  auto balanceShown = [&] { steady = steady && text("Canvas/CoinBar/CoinText") == "1150 $"; };
  ASSERT_TRUE(h->runUntil([&] { balanceShown(); return panel.activeInHierarchy(); }, 4));
  auto y = [&] { return panel.require<engine::RectTransform>().anchoredPosition.y; };
  const float firstY = y();
  const CompleteFanfare& fanfare = panel.require<CompleteFanfare>();
  EXPECT_TRUE(fanfare.playing());
  bool flew = false;
  h->runUntil(
      [&] {
        balanceShown();
        flew = flew || active("Canvas/FlyingCoins/Coin 1");
        return !fanfare.playing();
      },
      2);
  EXPECT_LT(firstY, y() - 100) << "rises from below";
  EXPECT_TRUE(steady) << "the coin text showed something other than the new balance";
  EXPECT_TRUE(flew);
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "1150 $");
  EXPECT_FALSE(active("Canvas/FlyingCoins"));
  EXPECT_FALSE(active("Canvas/LevelComplete/NextButton"));
  h->advance(completedAt + 5.95 - h->runtime().time().time);
  EXPECT_FALSE(active("Canvas/LevelComplete/NextButton"));
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete/NextButton")) << "6 s after the completion";
  EXPECT_EQ(errorLines(), 0u);
}

// What the level manager calls 2 s after the last car is out.
void completeLevel() { VexlotUiManager::instance->KR_LevelComplete(); }

TEST_F(LevelComplete, LoopRotatesTheInterstitialPanelEverySecondCompletion) {
  struct Completion {
    int level;
    bool interstitial;
    int loopAfter;
  };
  // From level index 2 on the interstitial panel comes every second time; levels 0 and 1 never
  // get it, though the counter still moves.
  const Completion completions[] = {{2, true, 1}, {2, false, 2}, {2, true, 1}, {2, false, 2}, {1, false, 1}};
  for (const Completion& c : completions) {
    if (c.level == 1) prefs().setInt("loop", 0);
    startLevel(c.level);
    completeLevel();
    EXPECT_EQ(active("Canvas/LoadingPanel"), c.interstitial) << "loop " << prefs().getInt("loop");
    EXPECT_EQ(active("Canvas/LoadingNoInterstitial"), !c.interstitial);
    h->advance(3.05);
    EXPECT_EQ(prefs().getInt("loop"), c.loopAfter);
    EXPECT_FALSE(active("Canvas/LoadingNoInterstitial")) << "the plain panel closes after 3 s";
  }
}

struct AdvanceCase {
  const char* name;
  int level, unlocked, modeNo;
  const char* button;
  int levelAfter, unlockedAfter, mainMenuAfter;
  friend void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }
};

class LevelAdvance : public LevelScreen, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(LevelAdvance, NextAndHomeMoveThePlayerOn) {
  const AdvanceCase& c = GetParam();
  prefs().setInt("Level1_Unlocked", c.unlocked);
  prefs().setInt("ModeNo", c.modeNo);
  prefs().setInt("loop", 1);  // the plain loading panel, which closes itself after 3 s
  startLevel(c.level);
  completeLevel();
  h->advance(6.05);
  click(c.button);
  EXPECT_EQ(sceneIndex(), kMenuScene);
  EXPECT_EQ(prefs().getInt("Level1"), c.levelAfter);
  EXPECT_EQ(prefs().getInt("Level1_Unlocked"), c.unlockedAfter);
  EXPECT_EQ(prefs().getInt("MainMenu"), c.mainMenuAfter);
}

constexpr const char* kNext = "Canvas/LevelComplete/NextButton";
constexpr const char* kHome = "Canvas/LevelComplete/CompletePanel/HomeButton";

INSTANTIATE_TEST_SUITE_P(Table, LevelAdvance,
                         ::testing::Values(AdvanceCase{"37 to 38", 37, 37, 0, kNext, 38, 38, 1},
                                           AdvanceCase{"38 stays", 38, 38, 0, kNext, 38, 38, 1},
                                           AdvanceCase{"replay 3 with unlocked 10", 3, 10, 0, kNext, 4, 10, 1},
                                           AdvanceCase{"Home advances too", 1, 1, 0, kHome, 2, 2, 0},
                                           AdvanceCase{"ModeNo 1 changes nothing", 3, 3, 1, kNext, 3, 3, 1},
                                           AdvanceCase{"largest level index", INT_MAX, INT_MAX, 0, kHome, 39, INT_MAX, 0}),  // played as the last level
                         ByName());

constexpr const char* kSliderButton = "Canvas/LevelComplete/CompletePanel/RewardSlider/WatchVideoButton";

TEST_F(LevelComplete, CoinsShowAsBalanceAndDollarSign) {
  struct CoinCase {
    int balance;
    const char* atStart;
    const char* afterCompletion;
    const char* afterReward;
  };
  const CoinCase cases[] = {{1000, "1000 $", "1150 $", "1750 $"},
                            {INT_MAX - 100, "2147483547 $", "2147483647 $", "2147483647 $"}};
  for (const CoinCase& c : cases) {
    prefs().setInt("TotalCash", c.balance);
    startLevel(1);
    EXPECT_EQ(text("Canvas/CoinBar/CoinText"), c.atStart);
    completeLevel();
    EXPECT_EQ(text("Canvas/CoinBar/CoinText"), c.afterCompletion);
    h->advance(3.05);
    EXPECT_EQ(text("Canvas/LevelComplete/CompletePanel/CoinsGroup/Amount"), "+150 $");

    // The coin reward of the slider, paid once its video was watched (no ad manager here: the
    // rewarded panel counts down and closes, and the reward is handed over as the video would).
    click(kSliderButton);
    EXPECT_EQ(prefs().getInt("Reward"), 1);
    EXPECT_TRUE(active("Canvas/LoadingReward"));
    EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel/CoinsGroup"));
    ASSERT_TRUE(h->runUntil([&] { return !active("Canvas/LoadingReward"); }, 9));
    VexlotUiManager::instance->rewardCash = 600;  // the pointer stopped in the middle zone
    VexlotUiManager::instance->OnWatchVideoReward();
    h->advance(0.95);
    EXPECT_EQ(text("Canvas/CoinBar/CoinText"), c.afterCompletion);
    h->advance(0.1);
    EXPECT_EQ(text("Canvas/CoinBar/CoinText"), c.afterReward);
    EXPECT_EQ(coinLabel(prefs().getInt("TotalCash")), c.afterReward);
    EXPECT_TRUE(active("Canvas/LevelComplete/CompletePanel/CoinsGroup"));
    EXPECT_EQ(text("Canvas/LevelComplete/CompletePanel/CoinsGroup/Amount"), "+750 $") << "the completion's and the video's coins";
    EXPECT_FALSE(active(kSliderButton));
    EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel/RewardSlider"));
  }
}

}  // namespace
}  // namespace uitest

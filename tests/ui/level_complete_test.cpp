// Winning a level: the last car out, the complete screen on its timer, the coins, the "loop"
// rotation of the loading panels, and the level advance of Next and Home.
#include <climits>

#include "gameplay/vexlot_manager.h"
#include "level_screen_fixture.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

using LevelComplete = LevelScreen;

TEST_F(LevelComplete, LastCarOutGivesConfettiAtOnceThenTheCompleteScreenOnItsTimer) {
  startLevel(0);
  EXPECT_EQ(errorLines(), 0u) << h->console().texts().front();
  tapCar("Levels/level_000/Cars/red");
  tapCar("Levels/level_000/Cars/green");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 2; }, 10));
  h->advance(0.5);
  tapCar("Levels/level_000/Cars/blue");
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 3; }, 10));

  EXPECT_TRUE(active("Levels/level_000/Confetti"));
  EXPECT_FALSE(active("Canvas/LevelComplete"));
  h->advance(1.95);
  EXPECT_FALSE(active("Canvas/LevelComplete"));
  EXPECT_EQ(prefs().getInt("TotalCash"), 0);
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete"));
  EXPECT_EQ(prefs().getInt("TotalCash"), 150);
  EXPECT_EQ(text("Canvas/Hud/CoinBar/CoinText"), "150 $");
  EXPECT_FALSE(active("Canvas/Hud/PauseButton"));
  EXPECT_FALSE(active("Canvas/Hud/Moves"));
  EXPECT_FALSE(active("Music"));
  EXPECT_TRUE(active("Canvas/LoadingNoInterstitial"));
  EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel"));

  h->advance(2.9);
  EXPECT_FALSE(active("Canvas/LevelComplete/CompletePanel"));
  h->advance(0.1);
  EXPECT_TRUE(active("Canvas/LevelComplete/CompletePanel"));
  EXPECT_TRUE(active("Canvas/Hud/CoinBar"));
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

}  // namespace
}  // namespace uitest

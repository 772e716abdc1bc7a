// The menu on a fresh install: what the player sees first, and level selection opened from it
// with no ad manager present.
#include "engine/audio.h"
#include "engine/prefs.h"
#include "menu_fixture.h"
#include "state/constantss.h"

namespace menutest {
namespace {

TEST_F(MenuTest, FreshInstallOpensOnTheMainPanelWithLevelOneOpen) {
  loadMenu();
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_TRUE(active("Canvas/MainPanel"));
  EXPECT_FALSE(active("Canvas/LevelSelection"));
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "0 $");
  EXPECT_EQ(text("Canvas/MainPanel/LevelCard/LevelText"), "1");
  EXPECT_EQ(text("Canvas/MainPanel/LevelCard/Moves/MoveText"), std::to_string(firstLevelMoves()));
  EXPECT_TRUE(find("Music").require<engine::AudioSource>().isPlaying());

  EXPECT_TRUE(open(0));
  EXPECT_TRUE(badge(0));
  EXPECT_FALSE(offer(0));
  EXPECT_TRUE(offer(1)) << "the watch-video offer stands on the first locked button";
  for (int i = 1; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(open(i));
    EXPECT_FALSE(badge(i));
    EXPECT_FALSE(marker(i));
    if (i > 1) {
      EXPECT_FALSE(offer(i));
    }
  }
  EXPECT_TRUE(find("Canvas/SettingsPanel/Panel/VibrationRow/VibrationOff").activeSelf()) << "vibration starts off";

  click("Canvas/MainPanel/LevelsButton");
  EXPECT_TRUE(active("Canvas/LevelSelection"));
  EXPECT_FALSE(active("Canvas/MainPanel"));
  EXPECT_EQ(scrollValue(), 0.0f);
  EXPECT_TRUE(active("Canvas/AdLoading"));
  // With no ad manager the loading panel runs its whole 8.33 s countdown and closes by itself.
  h.advance(8.2);
  EXPECT_TRUE(active("Canvas/AdLoading"));
  h.advance(0.2);
  EXPECT_FALSE(active("Canvas/AdLoading"));
  EXPECT_EQ(prefs().getInt(Constantss::kNotPause), 0);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace menutest

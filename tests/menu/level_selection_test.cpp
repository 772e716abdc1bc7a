// Level selection: the scroll position, the open buttons with their badge, offer and current-level
// marker, the rewarded unlock, and Next from the level scene opening it.
#include <cmath>

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"
#include "menu_fixture.h"
#include "state/constantss.h"
#include "ui/locked_level.h"
#include "ui/scroller_handler.h"
#include "ui/vexlot_ui_manager.h"
#include "ui/vx_menu_manager.h"

namespace menutest {
namespace {

float viewPosition(MenuTest& t) {
  return t.find("Canvas/LevelSelection").require<engine::ScrollView>().verticalNormalizedPosition();
}

TEST_F(MenuTest, ScrollerSetsTheListFromTheUnlockedIndex) {
  loadMenu();
  click("Canvas/MainPanel/LevelsButton");
  auto& handler = find("Canvas/LevelSelection").require<ScrollerHandler>();
  auto& bar = find("Canvas/LevelSelection/Scrollbar").require<engine::Scrollbar>();
  const float kBefore = 0.4f;
  // The bar moves in steps: indices up to 8 give 0, while 9, 19 and 29 have values of their own
  // between the longer steps. From 40 on the bar is left as it was.
  const struct {
    int unlocked;
    float value;
  } cases[] = {{-1, 0},      {0, 0},      {8, 0},        {9, 0.15f},    {10, 0.32f},   {18, 0.32f}, {19, 0.5f},
               {20, 0.622f}, {28, 0.622f}, {29, 0.75f},  {30, 0.922f},  {39, 0.922f},  {40, kBefore}, {500, kBefore}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unlocked);
    // The bar is set on the change from disabled to enabled, so the scroller is switched off first
    // and the index stored before it comes back on. No step gives 0.4, so an untouched bar can be
    // told from a set one.
    handler.setEnabled(false);
    bar.setValue(kBefore);
    prefs().setInt(Constantss::kLevel1Unlocked, c.unlocked);
    handler.setEnabled(true);
    EXPECT_FLOAT_EQ(bar.value(), c.value);
    EXPECT_FLOAT_EQ(viewPosition(*this), c.value) << "the list moves with its bar";
    handler.setEnabled(true);
    EXPECT_FLOAT_EQ(bar.value(), c.value) << "enabling an enabled scroller does nothing";
  }
}

struct MarkerCase {
  int unlocked;
  bool onActivation;     // opened straight on level selection (limit 9)
  bool afterSelection;   // opened from the main panel, 8.4 s later (limit 19)
  friend void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "unlocked " << c.unlocked; }
};

struct MarkerTest : MenuTest, ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, ButtonsOpenUpToTheUnlockedIndexAndTheMarkerFollowsItsLimit) {
  const MarkerCase c = GetParam();
  prefs().setInt(Constantss::kLevel1Unlocked, c.unlocked);
  // With this set the menu opens straight on level selection; the back button clears it again.
  prefs().setInt(Constantss::kMainMenu, 1);
  loadMenu();
  EXPECT_TRUE(active("Canvas/LevelSelection"));
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(open(i), i <= c.unlocked);
    EXPECT_EQ(badge(i), i == c.unlocked);
    EXPECT_EQ(offer(i), i == c.unlocked + 1) << "the offer stands on the first locked button";
    EXPECT_EQ(marker(i), i == c.unlocked && c.onActivation);
  }

  // Leaving and coming back in leads to the later marker check with its higher limit: index 10 has
  // no marker on the first visit but gets one on this one.
  click("Canvas/LevelSelection/BackButton");
  EXPECT_EQ(prefs().getInt(Constantss::kMainMenu), 0);
  EXPECT_FALSE(marker(c.unlocked));
  click("Canvas/MainPanel/LevelsButton");
  // Waiting 8.3 s and then 0.2 s puts the two checks on either side of the 8.4 s delay.
  h.advance(8.3);
  EXPECT_FALSE(marker(c.unlocked)) << "not before 8.4 s";
  h.advance(0.2);
  EXPECT_EQ(marker(c.unlocked), c.afterSelection);
}

// 9 and 10 sit on either side of the activation limit, 19 and 20 on either side of the later one.
INSTANTIATE_TEST_SUITE_P(Limits, MarkerTest,
                         ::testing::Values(MarkerCase{5, true, true}, MarkerCase{9, true, true}, MarkerCase{10, false, true},
                                           MarkerCase{19, false, true}, MarkerCase{20, false, false}, MarkerCase{39, false, false}),
                         [](const auto& p) { return "Unlocked" + std::to_string(p.param.unlocked); });

struct UnlockCase {
  const char* name;
  int mode;
  int unlocked;
  int expected;
  bool viaOffer;  // the offer on the locked button, else the main panel's watch-video button
  friend void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }
};

struct UnlockTest : MenuTest, ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, RewardedUnlockOpensTheNextButtonWhenAllowed) {
  const UnlockCase c = GetParam();
  adstest::RecordingMediation& ads = addAdManager();
  prefs().setInt(Constantss::kMode, c.mode);
  prefs().setInt(Constantss::kLevel1Unlocked, c.unlocked);
  // The offer sits on a level button and the watch-video button on the main panel, so the menu has
  // to open on the screen that is clicked next.
  prefs().setInt(Constantss::kMainMenu, c.viaOffer ? 1 : 0);
  loadMenu();
  // For an unlocked index of 4 the offer clicked is the one on button 5, the first locked one.
  click(c.viaOffer ? button(c.unlocked + 1) + "/WatchAd" : "Canvas/MainPanel/WatchVideoButton");
  EXPECT_TRUE(active("Canvas/WatchVideoPanel"));
  click("Canvas/WatchVideoPanel/Panel/WatchButton");
  EXPECT_EQ(prefs().getInt(Constantss::kReward), 0);
  EXPECT_FALSE(active("Canvas/WatchVideoPanel"));
  // With a video ready the rewarded panel plays it at once (through RewardedVideoAdz.GiveReward)
  // and closes; the ad manager pays when the player has watched it.
  ASSERT_EQ(rewardedShows(ads), 1u);
  EXPECT_FALSE(active("Canvas/RewardLoading"));
  EXPECT_TRUE(ads.notifyReward());

  // Of these cases only mode 0 below the last button raises the index: 4 becomes 5, while mode 1
  // keeps 4 and the last button keeps 39.
  const int u = c.expected;
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1Unlocked), u);
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(open(i), i <= u);
    EXPECT_EQ(badge(i), i == u);
    EXPECT_EQ(offer(i), i == u + 1);
    EXPECT_EQ(marker(i), i == u && u <= 19) << "markers set with limit 19";
  }
  EXPECT_TRUE(find("Canvas/LevelSelection").require<ScrollerHandler>().enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnlockTest,
                         ::testing::Values(UnlockCase{"opens_button_5", 0, 4, 5, true}, UnlockCase{"mode_1_only_refreshes", 1, 4, 4, false},
                                           UnlockCase{"at_the_last_button", 0, 39, 39, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// No button has the index kLevels + 5 or the one after it, so badge and offer have nowhere to
// stand, while each button lies below it and opens.
TEST_F(MenuTest, UnlockedIndexBeyondTheButtonsOpensThemAllWithoutFaults) {
  // Reachable whenever fewer levels ship than the level advance goes up to (38).
  prefs().setInt(Constantss::kLevel1Unlocked, kLevels + 5);
  prefs().setInt(Constantss::kMainMenu, 1);
  loadMenu();
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(open(i));
    EXPECT_FALSE(badge(i));
    EXPECT_FALSE(offer(i));
  }
  EXPECT_EQ(text("Canvas/MainPanel/LevelCard/Moves/MoveText"), "0") << "no moves entry: the text stays as the scene has it";
  // Called directly to take the out-of-range index through this path too; the error check at the
  // end catches a fault in it.
  VX_MenuManager::instance->LevelSelectionAd();
  click("Canvas/LevelSelection/BackButton");
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1Unlocked), kLevels + 5);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// A tap on a locked level answers: its lock shakes and the click sounds; nothing opens.
TEST_F(MenuTest, TapOnALockedLevelShakesItsLockAndClicks) {
  prefs().setInt(Constantss::kMainMenu, 1);
  loadMenu();
  ASSERT_FALSE(open(3));
  engine::Object& lock = find(button(3) + "/Lock");
  auto& rect = lock.require<engine::RectTransform>();
  const engine::Vec2 home = rect.anchoredPosition;
  auto& clickSound = find("Button Click").require<engine::AudioSource>();
  // Silenced first, so that a playing sound afterwards comes from the tap.
  clickSound.stop();
  const engine::Rect r = rect.screenRect();
  h.tap({r.x + r.width / 2, r.y + r.height / 2});
  EXPECT_TRUE(lock.require<LockedLevel>().shaking());
  EXPECT_TRUE(clickSound.isPlaying());
  float swing = 0;
  // The condition also measures: each time it is evaluated it keeps the largest sideways offset so
  // far, and it ends the run once the shaking has stopped.
  h.runUntil(
      [&] {
        swing = std::max(swing, std::abs(rect.anchoredPosition.x - home.x));
        return !lock.require<LockedLevel>().shaking();
      },
      1);
  EXPECT_GT(swing, 5.0f);
  // Exact equality, so that repeated taps cannot make the lock drift from its place.
  EXPECT_EQ(rect.anchoredPosition, home);
  EXPECT_FALSE(open(3));
  EXPECT_TRUE(active("Canvas/LevelSelection")) << "still choosing";
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

// The offer on the first locked level stays clear of the current level's PLAY marker and NEW badge
// wherever the level before it stands: beside it in a row, or below it where the rows turn.
TEST_F(MenuTest, TheFreeOfferMeetsNoMarkerOrBadge) {
  for (int unlocked = 0; unlocked <= 9; ++unlocked) {  // markers show on activation up to 9
    SCOPED_TRACE(unlocked);
    prefs().setInt(Constantss::kLevel1Unlocked, unlocked);
    prefs().setInt(Constantss::kMainMenu, 1);
    loadMenu();
    h.stepFrames(1);
    ASSERT_TRUE(offer(unlocked + 1));
    ASSERT_TRUE(marker(unlocked));
    const engine::Rect free = find(button(unlocked + 1) + "/WatchAd").require<engine::RectTransform>().screenRect();
    for (const std::string part : {"/Marker", "/Marker/Tip", "/BadgeHolder/NewBadge"}) {
      const engine::Rect r = find(button(unlocked) + part).require<engine::RectTransform>().screenRect();
      EXPECT_FALSE(free.overlaps(r)) << part;
      EXPECT_GT(std::max({free.yMin() - r.yMax(), r.yMin() - free.yMax(), free.xMin() - r.xMax(), r.xMin() - free.xMax()}), 4.0f)
          << part << " closer than 4 px";
    }
  }
}

// The watch-video offer stands on the first locked level, over its lock: a tap on the offer is
// the offer's alone (its panel opens), and the lock under it neither shakes nor clicks.
TEST_F(MenuTest, TapOnTheFreeOfferOfALockedLevelIsTheOffersOnly) {
  prefs().setInt(Constantss::kMainMenu, 1);
  loadMenu();
  ASSERT_TRUE(offer(1));
  ASSERT_FALSE(open(1));
  const engine::Rect r = find(button(1) + "/WatchAd").require<engine::RectTransform>().screenRect();
  h.tap({r.x + r.width / 2, r.y + r.height / 2});
  h.stepFrames(1);
  EXPECT_TRUE(active("Canvas/WatchVideoPanel"));
  EXPECT_FALSE(find(button(1) + "/Lock").require<LockedLevel>().shaking()) << "the lock under the offer took the tap too";
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(MenuTest, NextFromTheLevelSceneOpensLevelSelection) {
  // Index 11 is both the level played and the last one open, so Next moves the unlocked index to
  // 12.
  prefs().setInt(Constantss::kLevel1, 11);
  prefs().setInt(Constantss::kLevel1Unlocked, 11);
  h.loadScene(2);
  h.stepFrames(1);
  ASSERT_TRUE(VexlotUiManager::instance);
  VexlotUiManager::instance->OnNextMove();
  h.stepFrames(1);
  ASSERT_EQ(rt().currentScene()->buildIndex(), 1);
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1Unlocked), 12);
  EXPECT_TRUE(active("Canvas/LevelSelection"));
  EXPECT_FALSE(active("Canvas/MainPanel"));
  // 12 falls in the scroller's step from 10 to 18, hence 0.32.
  EXPECT_FLOAT_EQ(scrollValue(), 0.32f);
  EXPECT_FLOAT_EQ(viewPosition(*this), 0.32f);
  EXPECT_TRUE(open(12));
  EXPECT_TRUE(badge(12));
  EXPECT_FALSE(marker(12)) << "12 is above the activation limit 9";
  // The card counts levels from one, so index 12 reads 13.
  EXPECT_EQ(text("Canvas/MainPanel/LevelCard/LevelText"), "13");
  EXPECT_EQ(text("Canvas/MainPanel/LevelCard/Moves/MoveText"), std::to_string(firstLevelMoves() + 12)) << "level 12's budget";
}

}  // namespace
}  // namespace menutest

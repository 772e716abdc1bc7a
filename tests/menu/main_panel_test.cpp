// The main panel's ways on: Play or a level button starting a level 5 seconds later, the settings
// switches, and the level list matching the shipped level files.
#include <filesystem>

#include "app/lib/startup.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/level_file.h"
#include "menu_fixture.h"
#include "state/constantss.h"
#include "ui/road_car.h"
#include "ui/vx_menu_manager.h"

namespace menutest {
namespace {

// Drives the menu scene through a headless harness: each test stores progress, loads the menu,
// taps buttons by their object path, then compares the stored keys, the active objects and the
// time passed with what the tap should cause. Order matters, because the menu is loaded after its
// keys are stored, and every load replaces the scene's objects. Most tests run over the fixture's
// 40 copied levels, while the level list test builds its own harness over the shipped files.
struct StartCase {
  const char* name;
  int mainMenu;        // 1: the menu opens on level selection
  const char* button;  // what the player taps
  int level;           // the level index stored
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure.
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

// MenuTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct StartTest : MenuTest, ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, StoresTheLevelAndLoadsTheLevelSceneFiveSecondsLater) {
  const StartCase c = GetParam();
  // 3 differs from every expected level (12 and 10), so a tap that stores nothing fails the test.
  prefs().setInt(Constantss::kLevel1, 3);  // the level played last
  prefs().setInt(Constantss::kLevel1Unlocked, 12);
  prefs().setInt(Constantss::kMainMenu, c.mainMenu);
  loadMenu();
  click(c.button);
  double pressed = rt().time().time;
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1), c.level);
  EXPECT_TRUE(active("Canvas/LoadingPanel"));
  // The menu is scene 1, so index 2 can only come from the tap. The limit of 6 leaves a second to
  // spare over the expected 5.
  ASSERT_TRUE(h.runUntil([&] { return rt().currentScene()->buildIndex() == 2; }, 6));
  double waited = rt().time().time - pressed;
  EXPECT_GE(waited, 5.0 - 1e-6);
  // The wait may overrun by one fixed step; 1e-6 absorbs rounding.
  EXPECT_LE(waited, 5.0 + engine::Runtime::kFixedDelta + 1e-6);
}

// Both Play buttons open the unlocked index, 12, while a level button opens its own, 10.
// GoogleTest needs the names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, StartTest,
                         ::testing::Values(StartCase{"main_panel_play", 0, "Canvas/MainPanel/PlayButton", 12},
                                           StartCase{"level_selection_play", 1, "Canvas/LevelSelection/PlayButton", 12},
                                           StartCase{"level_button_10", 1, "Canvas/LevelSelection/Viewport/Content/Level 10", 10}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenuTest, SettingsSwitchesStoreTheChoiceAndShowTheirFace) {
  loadMenu();
  click("Canvas/MainPanel/SettingsButton");
  const std::string row = "Canvas/SettingsPanel/Panel/";
  auto& music = find("Music").require<engine::AudioSource>();
  // The rows depend on their order: click fails on an inactive face, so each tap needs the face
  // the row before left showing. The vibration rows expect volume 1, as the second music row left
  // it.
  const struct {
    const char* tap;  // the face shown now; it switches to the other one
    const char* key;
    const char* stored;
    const char* faceOn;
    const char* faceOff;
    float volume;
  } steps[] = {
      {"MusicRow/MusicOn", Constantss::kMusic, "MusicOff", "MusicRow/MusicOff", "MusicRow/MusicOn", 0},
      {"MusicRow/MusicOff", Constantss::kMusic, "MusicOn", "MusicRow/MusicOn", "MusicRow/MusicOff", 1},
      {"VibrationRow/VibrationOff", Constantss::kVibration, "VibrationOn", "VibrationRow/VibrationOn", "VibrationRow/VibrationOff", 1},
      {"VibrationRow/VibrationOn", Constantss::kVibration, "VibrationOff", "VibrationRow/VibrationOff", "VibrationRow/VibrationOn", 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.tap);
    click(row + s.tap);
    EXPECT_EQ(prefs().getString(s.key), s.stored);
    EXPECT_TRUE(active(row + s.faceOn));
    EXPECT_FALSE(active(row + s.faceOff));
    EXPECT_EQ(music.volume, s.volume);
  }

  auto& clickSound = find("Button Click").require<engine::AudioSource>();
  // Silenced first, so that a sound playing below can only come from the two direct calls.
  clickSound.stop();
  VX_MenuManager::instance->SettingBtnWorking("Loud");
  VX_MenuManager::instance->SettingBtnWorking("");
  EXPECT_TRUE(clickSound.isPlaying()) << "the click still sounds";
  EXPECT_EQ(prefs().getString(Constantss::kMusic), "MusicOn");
  EXPECT_EQ(prefs().getString(Constantss::kVibration), "VibrationOff");

  // Both choices now differ from the scene's own faces, so the reload below can tell stored
  // choices from scene defaults.
  click(row + "MusicRow/MusicOn");
  click(row + "VibrationRow/VibrationOff");
  click(row + "CloseButton");
  EXPECT_FALSE(active("Canvas/SettingsPanel"));
  // Both choices stay stored, but neither is applied again when the menu loads: the music plays at
  // the scene's volume and both switches show the scene's faces (music on, vibration off).
  loadMenu();
  EXPECT_EQ(prefs().getString(Constantss::kMusic), "MusicOff");
  EXPECT_EQ(prefs().getString(Constantss::kVibration), "VibrationOn");
  auto& again = find("Music").require<engine::AudioSource>();
  EXPECT_TRUE(again.isPlaying());
  // 0.6 is neither 0 nor 1, the volumes the switch sets.
  EXPECT_EQ(again.volume, 0.6f) << "the menu after MusicOff plays at the scene's volume";
  // The settings panel is not reopened, so each face's own flag is read, whatever its parents'
  // state.
  EXPECT_TRUE(find(row + "MusicRow/MusicOn").activeSelf());
  EXPECT_FALSE(find(row + "MusicRow/MusicOff").activeSelf());
  EXPECT_TRUE(find(row + "VibrationRow/VibrationOff").activeSelf());
  EXPECT_FALSE(find(row + "VibrationRow/VibrationOn").activeSelf());
}

// The road cars drive along the menu's road, each its own way, and come round again.
TEST_F(MenuTest, RoadCarsDriveAlongTheRoadAndComeRound) {
  loadMenu();
  engine::Object& road = find("Canvas/Background/Road");
  const float width = road.require<engine::RectTransform>().rect().width;
  for (const char* name : {"Red Car", "Blue Car"}) {
    SCOPED_TRACE(name);
    auto& car = road.find(name)->require<engine::RectTransform>();
    const float speed = road.find(name)->require<RoadCar>().speed;
    const float before = car.anchoredPosition.x;
    h.advance(0.5);
    // The change keeps its sign, so a car with a negative speed must move left.
    EXPECT_NEAR(car.anchoredPosition.x - before, speed * 0.5f, 2.0f);
    bool wrapped = false;
    float last = car.anchoredPosition.x;
    for (int frame = 0; frame < 60 * 12; ++frame) {
      h.stepFrames(1);
      const float x = car.anchoredPosition.x;
      // A jump of over half the road in one frame is taken as coming round, not driving.
      wrapped = wrapped || std::abs(x - last) > width / 2;
      last = x;
      // With a road 1000 wide and a car 200 wide, x must stay within -105 and 1105.
      EXPECT_GE(x, -car.sizeDelta.x / 2 - 5);
      EXPECT_LE(x, width + car.sizeDelta.x / 2 + 5);
    }
    EXPECT_TRUE(wrapped);
  }
}

// Avoids the fixture's harness, whose level folder holds copies, so types must be registered here
// before the scene loads.
TEST(MenuLevelList, OneButtonPerShippedLevelFile) {
  engine::Harness h(app::gameRuntimeOptions());
  MenuTest::registerTypes();
  h.loadScene(1);
  // Counts upwards from index 0 and stops at the first missing file, so a gap in the numbering
  // would hide the files after it.
  size_t files = 0;
  while (std::filesystem::exists(h.runtime().assetPath(levelFileName(static_cast<int>(files))))) ++files;
  ASSERT_TRUE(VX_MenuManager::instance);
  EXPECT_EQ(VX_MenuManager::instance->VX_Levels.size(), files);
  EXPECT_EQ(VX_MenuManager::instance->watchAd.size(), files);
  // Must stop the test on a mismatch, since the loop indexes this list up to files.
  ASSERT_EQ(VX_MenuManager::instance->MoveToComplete.size(), files);
  for (size_t i = 0; i < files; ++i)
    EXPECT_EQ(VX_MenuManager::instance->MoveToComplete[i], loadLevelFile(h.runtime().assetPath(levelFileName(static_cast<int>(i)))).moves);
  // Buttons count from 0: with 40 files the last is Level 39, and Level 40 must not exist.
  EXPECT_EQ(h.runtime().find("Canvas/LevelSelection/Viewport/Content/Level " + std::to_string(files)), nullptr);
  // 38 files would give the line once, 39 or more not at all.
  EXPECT_EQ(h.console().count("menu: " + std::to_string(files) + " level files shipped; level selection needs at least 39"),
            files < 39 ? 1u : 0u);
}

TEST_F(MenuTest, PlayWithTheUnlockedIndexPastTheListOpensTheLastLevel) {
  // 40 + 5 = 45, while the last valid index is 39. The warning text searched for below spells out
  // 45, so it must change along with kLevels.
  prefs().setInt(Constantss::kLevel1Unlocked, kLevels + 5);
  loadMenu();
  click("Canvas/MainPanel/PlayButton");
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1), kLevels - 1);
  EXPECT_EQ(prefs().getInt(Constantss::kLevel1Unlocked), kLevels + 5) << "the unlocked index itself is left as it is";
  size_t warnings = 0;
  for (auto& line : h.console().lines())
    warnings += line.level == engine::LogLevel::Warning && line.text.find("\"Level1_Unlocked\" 45 is outside the level list") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
  ASSERT_TRUE(h.runUntil([&] { return rt().currentScene()->buildIndex() == 2; }, 6));
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace menutest

// The level screen around play: the start of a level, pause and resume, restart, a failed level
// and the ways out of it, and saved indices that point outside the level list.
#include <climits>
#include <filesystem>

#include "engine/audio.h"
#include "engine/console.h"
#include "engine/device.h"
#include "engine/runtime.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/car_controller.h"
#include "gameplay/level_file.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"
#include "level_screen_fixture.h"
#include "ui/failed_cars_left.h"
#include "ui/tutorial_pointer.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

using LevelFlow = LevelScreen;

constexpr const char* kHintFirst = "Canvas/TutorialHand/Hint First";
constexpr const char* kHintNext = "Canvas/TutorialHand/Hint Next";
constexpr const char* kMoveText = "Canvas/Hud/Moves/MoveText";

/// How many level files ship (level_000, level_001, ... without a gap).
int shippedLevels(engine::Runtime& rt) {
  // Probes the names upward from index 0 and stops at the first missing file, so the count is also
  // the first index past the list.
  int n = 0;
  while (std::filesystem::exists(rt.assetPath(levelFileName(n)))) ++n;
  return n;
}

TEST_F(LevelFlow, EveryShippedLevelIsPlayableAtItsIndex) {
  startLevel(0);
  const auto& levels = find("GameManager").require<VexlotManager>().Levels;
  size_t shipped = static_cast<size_t>(shippedLevels(h->runtime()));
  // This has to be fatal: the loop below indexes levels by the file count and would read past the
  // end of a shorter list.
  ASSERT_EQ(levels.size(), shipped);
  for (size_t i = 0; i < shipped; ++i) {
    std::string file = levelFileName(static_cast<int>(i));
    // The stem drops directory and extension, so each entry's object name must match its own file.
    // A list in the wrong order fails here even when its size is right.
    EXPECT_EQ(levels[i]->name(), std::filesystem::path(file).stem().string()) << "Levels[" << i << "]";
  }
}

TEST_F(LevelFlow, FirstStartOfLevelOneShowsTheTutorialHandAndTurnsVibrationOff) {
  prefs().setInt("TotalCash", 40);
  prefs().setString("Vibration", "VibrationOn");  // switched on before the first level
  startLevel(0);
  EXPECT_EQ(prefs().getString("Vibration"), "VibrationOff");
  EXPECT_EQ(prefs().getInt("FirstTIme"), 1);
  EXPECT_EQ(text("Canvas/Hud/LevelBadge/LevelText"), "1");
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "40 $");
  EXPECT_EQ(text(kMoveText), "6");
  EXPECT_TRUE(active(kHintFirst));
  EXPECT_EQ(prefs().getInt("Tutorial"), 1);

  tapCar(0, "red");
  EXPECT_EQ(h->device().vibrationCount(), 0);
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 1; }, 10));
  EXPECT_FALSE(active(kHintFirst));
  EXPECT_TRUE(active(kHintNext));
  tapCar(0, "green");
  EXPECT_FALSE(active(kHintNext));

  // A second start of level index 0 shows no hint but still turns vibration off; no other level
  // touches the player's choice.
  prefs().setString("Vibration", "VibrationOn");
  startLevel(0);
  EXPECT_FALSE(active(kHintFirst));
  EXPECT_EQ(prefs().getString("Vibration"), "VibrationOff");
  tapCar(0, "red");
  EXPECT_EQ(h->device().vibrationCount(), 0);
  prefs().setString("Vibration", "VibrationOn");
  prefs().setInt("Tutorial", 0);
  startLevel(1);
  EXPECT_FALSE(active(kHintFirst));
  EXPECT_EQ(prefs().getString("Vibration"), "VibrationOn");
  EXPECT_EQ(text("Canvas/Hud/LevelBadge/LevelText"), "2");
}

// The tutorial's hand points at the car to tap, tapping at it, and moves on to the next car with
// the hint that follows.
TEST_F(LevelFlow, TutorialHandPointsAtTheCarToTapAndTaps) {
  startLevel(0);
  // Checks one hint's hand against one car. It returns void, as ASSERT_TRUE requires, and a failed
  // assertion leaves only this lambda, not the whole test.
  auto follow = [&](const char* hint, const char* id) {
    SCOPED_TRACE(hint);
    engine::Object& hand = find(std::string(hint) + "/Hand");
    const TutorialPointer& pointer = hand.require<TutorialPointer>();
    EXPECT_EQ(pointer.targetPath, "Levels/level_000/Lot/Cars/" + std::string(id));
    engine::Vec2 car;
    ASSERT_TRUE(pointer.targetOnCanvas(car));
    // Tracks the smallest and largest distance between the hand and its resting point, which is
    // the car plus the pointer's offset. A hand that tapped correctly comes within 2 units of that
    // point and strays from it by about dip; one that never moved would fail the second check. The
    // car's canvas position is read once before the loop, so the car must stand still for all 60
    // frames.
    float nearest = 1e9f, farthest = 0;
    for (int frame = 0; frame < 60; ++frame) {
      h->stepFrames(1);
      const float d = glm::distance(hand.require<engine::RectTransform>().anchoredPosition, car + pointer.offset);
      nearest = std::min(nearest, d);
      farthest = std::max(farthest, d);
    }
    EXPECT_LT(nearest, 2.0f) << "rests by the car";
    EXPECT_NEAR(farthest, pointer.dip, 2.0f) << "and dips towards it, over and over";
  };
  follow(kHintFirst, "red");
  tapCar(0, "red");
  // Red has to be counted out before the next hint and its hand are looked at.
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 1; }, 10));
  follow(kHintNext, "blue");
}

TEST_F(LevelFlow, LevelMusicIsNotAffectedByTheStoredMusicChoice) {
  for (const char* stored : {"", "MusicOn", "MusicOff"}) {
    SCOPED_TRACE(stored);
    prefs().setString("Music", stored);
    startLevel(1);
    auto& music = find("Music").require<engine::AudioSource>();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.volume, 0.6f);
  }
}

TEST_F(LevelFlow, PauseFreezesRoutinesAndIgnoresTapsResumeCarriesOn) {
  startLevel(1);
  h->advance(0.5);
  click("Canvas/Hud/PauseButton");
  EXPECT_TRUE(find("Button Click").require<engine::AudioSource>().isPlaying());
  EXPECT_TRUE(active("Canvas/LevelPause"));
  EXPECT_EQ(h->runtime().timeScale(), 0.0f);

  // A tap during the pause must neither spend a move nor enable the car's controller. The same tap
  // after the resume brings the moves from 10 to 9, which shows that the pause was what blocked
  // it.
  tapCar(1, "a");
  EXPECT_EQ(text(kMoveText), "10");
  EXPECT_FALSE(car(1, "a").require<CarController>().enabled());
  h->advance(5);
  EXPECT_EQ(VexlotManager::instance->TotalNumberCars, 0) << "the 2-second count stands still";

  click("Canvas/LevelPause/ResumeButton");
  EXPECT_FALSE(active("Canvas/LevelPause"));
  EXPECT_EQ(h->runtime().timeScale(), 1.0f);
  // Only unpaused time counts towards the 2 seconds: 0.5 before the pause and 1.4 now make about
  // 1.9, so the total is still 0. Another 0.15 makes about 2.05 and the 6 cars are counted. Had
  // the 5 paused seconds counted, the first check would already fail.
  h->advance(1.4);
  EXPECT_EQ(VexlotManager::instance->TotalNumberCars, 0);
  h->advance(0.15);
  EXPECT_EQ(VexlotManager::instance->TotalNumberCars, 6);
  tapCar(1, "a");
  EXPECT_EQ(text(kMoveText), "9");
}

TEST_F(LevelFlow, ALoadedLevelWaitsForItsFirstFrameBeforeItIsShown) {
  // The window draws a scene only once it has had a frame: before that its lot is still empty.
  engine::Runtime& rt = h->runtime();
  // The index is stored and the scene loaded by hand because startLevel also steps a frame, which
  // would skip the very state checked here.
  prefs().setInt("Level1", 1);
  h->loadScene(kLevelScene);
  EXPECT_TRUE(rt.sceneAwaitsFirstFrame());
  EXPECT_FALSE(active("Levels/level_001"));
  h->stepFrames(1);
  EXPECT_FALSE(rt.sceneAwaitsFirstFrame());
  EXPECT_TRUE(active("Levels/level_001"));
  // A load asked for during a frame comes in at its end, and waits for the next frame in turn.
  rt.loadScene(kLevelScene);
  h->stepFrames(1);
  EXPECT_TRUE(rt.sceneAwaitsFirstFrame());
  // The same path was active a moment ago, so finding it inactive shows that the lookup now
  // reaches the newly loaded scene.
  EXPECT_FALSE(active("Levels/level_001"));
  h->stepFrames(1);
  EXPECT_FALSE(rt.sceneAwaitsFirstFrame());
  EXPECT_TRUE(active("Levels/level_001"));
}

TEST_F(LevelFlow, RestartReloadsTheSameLevel) {
  startLevel(1);
  tapCar(1, "a");
  ASSERT_EQ(text(kMoveText), "9");
  // Kept only to compare addresses. It must not be dereferenced after the restart, when the old
  // scene's manager is gone.
  VexlotUiManager* before = VexlotUiManager::instance.get();
  click("Canvas/Hud/PauseButton");
  click("Canvas/LevelPause/RestartButton");
  // A reloaded level opens in its first frame, so one has to pass before the lot and the move text
  // are read.
  h->stepFrames(1);
  EXPECT_EQ(sceneIndex(), kLevelScene);
  EXPECT_NE(VexlotUiManager::instance.get(), before);
  EXPECT_EQ(h->runtime().timeScale(), 1.0f);
  EXPECT_EQ(prefs().getInt("Level1"), 1);
  EXPECT_TRUE(active("Levels/level_001"));
  EXPECT_EQ(text(kMoveText), "10");
}

TEST_F(LevelFlow, PauseHomeLeavesTheLevelWhereItWas) {
  // The unlocked value 4 differs from the played index 2, so a way home that copied one into the
  // other, or advanced either, would show below.
  prefs().setInt("Level1_Unlocked", 4);
  startLevel(3 - 1);
  click("Canvas/Hud/PauseButton");
  click("Canvas/LevelPause/HomeButton");
  EXPECT_EQ(sceneIndex(), kMenuScene);
  EXPECT_EQ(h->runtime().timeScale(), 1.0f);
  EXPECT_EQ(prefs().getInt("MainMenu"), 0);
  EXPECT_EQ(prefs().getInt("Level1"), 2);
  EXPECT_EQ(prefs().getInt("Level1_Unlocked"), 4);
}

struct FailedCase {
  const char* name;
  const char* button;
  int sceneAfter;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
  // messages; without it the struct would appear as raw bytes.
  friend void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }
};

class FailedScreen : public LevelScreen, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedScreen, LastMoveFailsAtOnceAndTheLevelStaysLost) {
  prefs().setInt("Level1_Unlocked", 1);
  // Starting from 1 makes both outcomes visible: Home has to reset it to 0, while Restart has to
  // leave it at 1.
  prefs().setInt("MainMenu", 1);
  startLevel(1);
  // The budget is cut after the level has started, so a single tap spends the last move.
  VexlotLevelManager::instance->MoveToComplete = 1;
  tapCar(1, "a");  // the last move, and it sends a car out
  EXPECT_TRUE(active("Canvas/LevelFailed"));
  EXPECT_TRUE(active("Canvas/LoadingFail"));
  EXPECT_FALSE(active("Canvas/Hud/Moves"));

  // Car a was sent out by the losing move. Its exit, and the later tap on b, must not earn cash or
  // turn the failure into a completed level.
  h->advance(8);  // car a leaves meanwhile
  tapCar(1, "b");
  h->advance(8);
  EXPECT_EQ(prefs().getInt("TotalCash"), 0);
  EXPECT_FALSE(active("Canvas/LevelComplete"));
  EXPECT_FALSE(car(1, "b").require<CarController>().enabled()) << "no tap is taken after the failure";

  EXPECT_FALSE(active("Canvas/LoadingFail")) << "its countdown has closed it, so the buttons can be reached";
  click(GetParam().button);
  h->stepFrames(1);
  EXPECT_EQ(sceneIndex(), GetParam().sceneAfter);
  EXPECT_EQ(prefs().getInt("Level1"), 1);
  EXPECT_EQ(prefs().getInt("Level1_Unlocked"), 1);
  EXPECT_EQ(prefs().getInt("MainMenu"), GetParam().sceneAfter == kMenuScene ? 0 : 1);
  EXPECT_EQ(errorLines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FailedScreen,
                         ::testing::Values(FailedCase{"Restart", "Canvas/LevelFailed/Panel/RestartButton", kLevelScene},
                                           FailedCase{"Home", "Canvas/LevelFailed/Panel/HomeButton", kMenuScene}),
                         ByName());

// Level 38: the blue car beside the purple one goes left, then down its column into the red car.
// No gate stands where it turns, so it is not counted out: it backs into its bay and stays.
TEST_F(LevelScreen, ACarThatRunsIntoAnotherIsNeverCountedOut) {
  startLevel(37);
  tapCar(37, "Ex1");  // purple, straight out to the west
  ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 1; }, 3));
  h->advance(0.5);
  const engine::Vec3 spot = car(37, "Ex2").transform().position();
  tapCar(37, "Ex2");
  h->advance(3);
  EXPECT_EQ(VexlotManager::instance->CarCounter, 1);
  EXPECT_TRUE(car(37, "Ex2").activeInHierarchy());
  EXPECT_LT(glm::distance(car(37, "Ex2").transform().position(), spot), 0.01f) << "back in its bay";
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(LevelScreen, TheFailedScreenSaysHowManyCarsAreLeft) {
  startLevel(1);  // six cars
  tapCar(1, "a");
  h->advance(3);  // a is out
  VexlotLevelManager::instance->MoveToComplete = 1;
  tapCar(1, "b");  // the last move: b is on its way but not out yet
  ASSERT_TRUE(active("Canvas/LevelFailed"));
  EXPECT_EQ(text("Canvas/LevelFailed/Panel/Text"), "5 cars are still in the lot. Try again?");
  EXPECT_EQ(FailedCarsLeft::lineFor(1), "1 car is still in the lot. Try again?");
  EXPECT_EQ(errorLines(), 0u);
}

/// Stands for the shipped level count in the table below: the first index past the list.
constexpr int kPastTheLast = INT_MIN;

// One row of stored indices and the state expected after the repair. The shipped count needs a
// runtime and is not known when the table is built, so rows carry kPastTheLast and the test body
// replaces it. With 30 levels, an index of kPastTheLast becomes 30, is stored back as 29 and shows
// "30" on the badge.
struct OutsideCase {
  const char* name;
  int modeNo, level1, level2;
  const char* key;  ///< the key brought into the list
  int becomes;      ///< kPastTheLast: the last level
  const char* levelNumber;  ///< shown on the badge; null: the last level's number
  friend void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }
};

class OutsideLevelList : public LevelScreen, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideLevelList, IsBroughtIntoTheListWithOneWarningAndIsPlayable) {
  const OutsideCase& c = GetParam();
  const int past = shippedLevels(h->runtime());
  // Only the placeholder is translated; -1 and INT_MAX reach the prefs unchanged. INT_MIN itself
  // therefore can't be used as a stored index in the table.
  auto index = [past](int i) { return i == kPastTheLast ? past : i; };
  prefs().setInt("ModeNo", c.modeNo);
  prefs().setInt("Level2", index(c.level2));
  startLevel(index(c.level1));
  // Play runs on past the 2-second car count, so errors raised after the start are caught as well.
  h->advance(3);
  const int becomes = c.becomes == kPastTheLast ? past - 1 : c.becomes;
  EXPECT_EQ(errorLines(), 0u);
  size_t warnings = 0;
  // Matches on a part of the message, so other warnings don't count. A repair that warned twice,
  // or not at all, fails below.
  for (auto& line : h->console().lines())
    if (line.level == engine::LogLevel::Warning && line.text.find("outside the level list") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1u);
  EXPECT_EQ(prefs().getInt(c.key), becomes) << "stored back";
  ASSERT_NE(VexlotManager::instance, nullptr);
  EXPECT_TRUE(VexlotManager::instance->Levels[static_cast<size_t>(becomes)]->activeInHierarchy()) << "a playable level is open";
  // The last level's index is past - 1 and the badge counts from one, so its number equals past.
  // In the mode 1 row the last level is opened through Level2, yet the badge is expected to read
  // "1", in line with Level1 being 0.
  EXPECT_EQ(text("Canvas/Hud/LevelBadge/LevelText"), c.levelNumber ? c.levelNumber : std::to_string(past));
  click("Canvas/Hud/PauseButton");
  click("Canvas/LevelPause/HomeButton");
  EXPECT_EQ(sceneIndex(), kMenuScene);
}
INSTANTIATE_TEST_SUITE_P(Table, OutsideLevelList,
                         ::testing::Values(OutsideCase{"one past the last level", 0, kPastTheLast, 0, "Level1", kPastTheLast, nullptr},
                                           OutsideCase{"negative", 0, -1, 0, "Level1", 0, "1"},
                                           OutsideCase{"largest int", 0, INT_MAX, 0, "Level1", kPastTheLast, nullptr},
                                           OutsideCase{"Level2 in mode 1", 1, 0, kPastTheLast, "Level2", kPastTheLast, "1"}),
                         ByName());

}  // namespace
}  // namespace uitest

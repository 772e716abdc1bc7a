// The hint button on the level screen: 100 coins (or a rewarded video with fewer) mark a car that
// can leave now, with an outline and its route, until the car is tapped or 5 s pass. Never a move
// spent, never twice the coins, never once the level is over or while paused.
#include <algorithm>
#include <string>

#include "engine/device.h"
#include "engine/physics/camera.h"
#include "engine/shape.h"
#include "engine/runtime.h"
#include "gameplay/level_content.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"
#include "level_screen_fixture.h"
#include "tests/ads/recording_mediation.h"
#include "tests/analytics/recording_sdk.h"
#include "ui/level_hint.h"
#include "ui/vexlot_ui_manager.h"

namespace uitest {
namespace {

constexpr const char* kHintButton = "Canvas/Hud/HintButton";
constexpr const char* kNotice = "Canvas/Hud/HintNotice";

struct Hint : LevelScreen {
  adstest::RecordingMediation* ads = nullptr;

  /// The ad manager double among the objects that survive loads, before the level scene loads.
  void addAdManager(bool videoReady) {
    ads = &h->runtime().survivors().create("Ad Manager").add<adstest::RecordingMediation>();
    ads->rewardedReady = videoReady;
  }
  /// Level index 0 (red and green free, blue behind red) with `coins`, its lot built.
  void startTutorial(int coins) {
    prefs().setInt("TotalCash", coins);
    prefs().setInt("Tutorial", 1);
    startLevel(0);
    ASSERT_TRUE(h->runUntil([&] { return active(kHintButton); }, 1));
  }
  LevelHint& hint() const { return find("Canvas").require<LevelHint>(); }
  /// Id of the car the hint marks; empty when none.
  std::string marked() const {
    engine::Object* car = hint().markedCar();
    return car ? car->name() : "";
  }
  /// Rewarded videos asked for since the last call (the placements' banner calls left out).
  int videosShown() {
    int n = 0;
    for (const std::string& call : ads->take()) n += call == "ShowRewardedVideo";
    return n;
  }
  int coins() { return prefs().getInt("TotalCash"); }
  int movesLeft() const { return VexlotLevelManager::instance->MoveToComplete; }
  void winTutorial() {
    tapCar(0, "red");
    tapCar(0, "green");
    ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->CarCounter == 2; }, 10));
    h->advance(0.5);
    tapCar(0, "blue");
    ASSERT_TRUE(h->runUntil([] { return VexlotManager::instance->levelWon(); }, 10));
  }
  void failTutorial() {
    VexlotLevelManager::instance->MoveToComplete = 1;
    tapCar(0, "blue");
    ASSERT_TRUE(VexlotManager::instance->levelFailed());
  }
  void pause() { click("Canvas/Hud/PauseButton"); }
  size_t routeArrows() const {
    engine::Object* mark = hint().mark();
    engine::Object* route = mark ? mark->find("Route") : nullptr;
    return route ? route->childCount() : 0;
  }
  /// How far the route's arrow `fromEnd` places before its last lies from the nearest exit gate's
  /// centre, in the lot's space.
  float routeArrowToGate(size_t fromEnd) {
    engine::Object& route = *hint().mark()->find("Route");
    const engine::Vec3 at = route.child(route.childCount() - 1 - fromEnd).transform().localPosition();
    float best = 1e9f;
    for (const LevelExit& exit : h->runtime().findObjectOfType<LevelContent>()->level()->exits)
      best = std::min(best, glm::distance(engine::Vec2(at.x, at.z), exit.at));
    return best;
  }
};

// On screen, px: the width of the mark's first outline bar and of its first route arrow.
struct MarkOnScreen {
  float bar = 0, arrow = 0;
};

TEST_F(Hint, TheMarkReadsAsWellOnTheDensestLotAsOnTheFirst) {
  auto measure = [&](int levelIndex) {
    prefs().setInt("TotalCash", 250);
    prefs().setInt("Tutorial", 1);
    startLevel(levelIndex);
    EXPECT_TRUE(h->runUntil([&] { return active(kHintButton); }, 3));
    click(kHintButton);
    engine::Object* mark = hint().mark();
    EXPECT_NE(mark, nullptr);
    MarkOnScreen m;
    if (!mark) return m;
    const engine::Camera& camera = *engine::Camera::main(h->runtime());
    auto width = [&](const engine::Object& piece) {
      const float w = piece.get<engine::Shape>()->size.x;  // the edge under the yellow
      const engine::Vec3 at = piece.transform().position(), side = piece.transform().right() * w;
      const engine::Vec3 a = camera.worldToScreenPoint(at, h->runtime().screenSize());
      const engine::Vec3 b = camera.worldToScreenPoint(at + side, h->runtime().screenSize());
      return glm::distance(engine::Vec2(a), engine::Vec2(b));
    };
    m.bar = width(mark->find("Outline")->child(0));
    m.arrow = width(mark->find("Route")->child(0));
    return m;
  };
  const MarkOnScreen first = measure(0);
  const MarkOnScreen densest = measure(39);  // 30 cars, framed from furthest off
  EXPECT_GE(densest.bar, 0.85f * first.bar) << first.bar;
  EXPECT_GE(densest.arrow, 0.85f * first.arrow) << first.arrow;
  EXPECT_GE(densest.bar, 4.0f);
}

TEST_F(Hint, WithEnoughCoinsMarksAFreeCarForFiveSecondsAndSpendsNoMove) {
  startTutorial(250);
  EXPECT_EQ(text(std::string(kHintButton) + "/Price"), "100 $");
  const int moves = movesLeft();
  click(kHintButton);
  EXPECT_EQ(coins(), 150);
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "150 $");
  EXPECT_EQ(marked(), "red") << "blue waits for red, so red is the hint";
  EXPECT_GE(routeArrows(), 3u);
  // The route runs up to red's exit gate and stops there.
  EXPECT_LT(routeArrowToGate(0), 1.0f);
  EXPECT_LE(routeArrowToGate(0), routeArrowToGate(1)) << "arrows past the gate";
  EXPECT_EQ(movesLeft(), moves);
  EXPECT_EQ(text("Canvas/Hud/Moves/MoveText"), std::to_string(moves));

  h->advance(LevelHint::kShowSeconds - 0.1);
  EXPECT_EQ(marked(), "red");
  h->advance(0.2);
  EXPECT_EQ(marked(), "");
  EXPECT_EQ(hint().mark(), nullptr);
  EXPECT_EQ(coins(), 150);
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(Hint, TheMarkGoesWhenItsCarIsTapped) {
  startTutorial(100);
  click(kHintButton);
  ASSERT_EQ(marked(), "red");
  tapCar(0, "red");
  h->stepFrames(1);
  EXPECT_EQ(marked(), "");
  EXPECT_EQ(hint().phase(), LevelHint::Phase::Idle);
  EXPECT_EQ(coins(), 0);
}

TEST_F(Hint, CoinsAreSpentOncePerHintUnderDoublePresses) {
  startTutorial(300);
  click(kHintButton);
  click(kHintButton);
  hint().OnHintBtn();  // a second press within the same frame
  EXPECT_EQ(coins(), 200);
  EXPECT_EQ(text("Canvas/CoinBar/CoinText"), "200 $");
  h->advance(LevelHint::kShowSeconds + 0.1);
  click(kHintButton);
  EXPECT_EQ(coins(), 100) << "a new hint after the last one ended costs again";
}

TEST_F(Hint, WhileCarsAreMovingAcrossEveryFreeRoadTheHintWaits) {
  startTutorial(100);
  tapCar(0, "red");
  tapCar(0, "green");
  const int moves = movesLeft();
  click(kHintButton);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(hint().phase(), LevelHint::Phase::Waiting);
  EXPECT_EQ(marked(), "");
  // Blue drives where red drives: it is named once red has left and been switched off.
  ASSERT_TRUE(h->runUntil([&] { return !marked().empty(); }, 6));
  EXPECT_EQ(marked(), "blue");
  EXPECT_FALSE(car(0, "red").activeInHierarchy());
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(movesLeft(), moves);
}

// Coins paid for a hint that never got shown come back when the level ends first.
TEST_F(Hint, AWaitingPaidHintIsRefundedWhenTheLevelEnds) {
  startTutorial(100);
  tapCar(0, "red");
  tapCar(0, "green");
  click(kHintButton);
  ASSERT_EQ(hint().phase(), LevelHint::Phase::Waiting);
  ASSERT_EQ(coins(), 0);
  failTutorial();
  h->stepFrames(1);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(hint().phase(), LevelHint::Phase::Idle);
  EXPECT_EQ(marked(), "");
  h->advance(6);
  EXPECT_EQ(coins(), 100) << "given back once";
}

TEST_F(Hint, WithTooFewCoinsTheButtonOffersAVideoWhoseRewardPaysTheHint) {
  // The ad manager may come up before the level scene or while it runs (after consent).
  for (const bool managerFirst : {true, false}) {
    SCOPED_TRACE(managerFirst ? "ad manager before the level" : "ad manager after the level started");
    if (managerFirst) addAdManager(true);
    startTutorial(99);
    if (!managerFirst) addAdManager(true);
    EXPECT_EQ(text(std::string(kHintButton) + "/Price"), "VIDEO");
    click(kHintButton);
    EXPECT_EQ(videosShown(), 1);
    EXPECT_EQ(marked(), "");
    click(kHintButton);
    EXPECT_EQ(videosShown(), 0) << "a second press while the video is asked for";
    ASSERT_TRUE(ads->notifyReward.bindsTo(&LevelHint::HintReward));
    EXPECT_TRUE(ads->notifyReward());
    EXPECT_EQ(marked(), "red");
    EXPECT_EQ(coins(), 99);
    EXPECT_FALSE(active(kNotice));
    h->runtime().destroy(ads->object());
    ads = nullptr;
    h->stepFrames(1);
  }
}

TEST_F(Hint, WithTooFewCoinsAndNoVideoReadyItSaysSoAndDoesNothingElse) {
  struct Case {
    const char* name;
    bool manager, ready, online;
  };
  const Case cases[] = {
      {"no video ready", true, false, true},
      {"a video, but offline", true, true, false},
      {"no ad manager", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.manager) addAdManager(c.ready);
    h->device().overrideReachability(c.online ? engine::Reachability::LocalNetwork : engine::Reachability::None);
    startTutorial(40);
    click(kHintButton);
    EXPECT_TRUE(active(kNotice));
    if (ads) {
      EXPECT_EQ(videosShown(), 0);
    }
    EXPECT_EQ(marked(), "");
    EXPECT_EQ(hint().phase(), LevelHint::Phase::Idle);
    EXPECT_EQ(coins(), 40);
    h->advance(LevelHint::kNoticeSeconds + 0.1);
    EXPECT_FALSE(active(kNotice));
    if (ads) h->runtime().destroy(ads->object());
    ads = nullptr;
    h->stepFrames(1);
  }
}

TEST_F(Hint, IsNotOfferedOnceTheLevelIsOverNorWhilePaused) {
  struct Case {
    const char* name;
    void (Hint::*end)();
  };
  const Case cases[] = {
      {"won: the last car out", &Hint::winTutorial},
      {"failed: the budget spent", &Hint::failTutorial},
      {"paused", &Hint::pause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addAdManager(true);
    startTutorial(500);
    (this->*c.end)();
    h->stepFrames(1);
    EXPECT_FALSE(active(kHintButton));
    const int before = coins();
    hint().OnHintBtn();
    EXPECT_EQ(coins(), before);
    prefs().setInt("TotalCash", 5);
    hint().OnHintBtn();
    EXPECT_EQ(videosShown(), 0);
    hint().HintReward();
    h->stepFrames(2);
    EXPECT_EQ(marked(), "");
    EXPECT_EQ(coins(), 5);
    h->runtime().destroy(ads->object());
    h->runtime().setTimeScale(1);
    h->stepFrames(1);
  }
}

// Each hint shown is counted once for the studio, with the index of the level it was shown in: a
// "hints" row through the studio's channel, never an analytics event (the game sends five).
struct HintReports : Hint {
  analyticstest::Installed<analyticstest::RecordingSdk> sdk{std::make_shared<analyticstest::RecordingSdk>()};
  analyticstest::InstalledStudio<analyticstest::RecordingStudio> studio{std::make_shared<analyticstest::RecordingStudio>()};
  /// The level index of each "hints" row recorded so far.
  std::vector<int64_t> hintRows() const {
    std::vector<int64_t> out;
    for (const auto& fields : studio->rows("hints")) {
      EXPECT_EQ(fields.size(), 1u);
      EXPECT_EQ(fields.at(0).first, "level");
      out.push_back(std::get<int64_t>(fields.at(0).second));
    }
    return out;
  }
};

TEST_F(HintReports, AShownHintRecordsOneStudioRowWithItsLevelIndexAndNoEvent) {
  prefs().setInt("TotalCash", 300);
  startLevel(3);
  ASSERT_TRUE(h->runUntil([&] { return active(kHintButton); }, 1));
  click(kHintButton);
  ASSERT_NE(marked(), "");
  click(kHintButton);  // ignored while the hint shows
  h->advance(LevelHint::kShowSeconds + 0.1);
  ASSERT_EQ(marked(), "");
  EXPECT_EQ(hintRows(), std::vector<int64_t>{3});
  click(kHintButton);
  ASSERT_NE(marked(), "");
  EXPECT_EQ(hintRows(), (std::vector<int64_t>{3, 3})) << "a second hint is counted again";
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(sdk->events(), std::vector<std::string>{"_Startlevel_3"}) << "the hint sent an analytics event";
}

TEST_F(HintReports, AWaitingHintIsCountedWhenShownAndOneNeverShownIsNot) {
  // Paid while every free road is driven on: nothing is sent until the car is named.
  startTutorial(100);
  tapCar(0, "red");
  tapCar(0, "green");
  click(kHintButton);
  ASSERT_EQ(hint().phase(), LevelHint::Phase::Waiting);
  EXPECT_TRUE(hintRows().empty());
  ASSERT_TRUE(h->runUntil([&] { return !marked().empty(); }, 6));
  EXPECT_EQ(hintRows(), std::vector<int64_t>{0});
  h->advance(LevelHint::kShowSeconds + 0.1);
  EXPECT_EQ(hintRows().size(), 1u);

  // Too few coins and no video ready: the press shows only the notice and sends nothing.
  addAdManager(false);
  startTutorial(40);
  click(kHintButton);
  ASSERT_TRUE(active(kNotice));
  EXPECT_EQ(videosShown(), 0);
  h->advance(LevelHint::kNoticeSeconds + 0.1);
  EXPECT_EQ(hintRows().size(), 1u);

  // Paid, still waiting when the level fails: refunded and never counted.
  startTutorial(100);
  tapCar(0, "red");
  tapCar(0, "green");
  click(kHintButton);
  ASSERT_EQ(hint().phase(), LevelHint::Phase::Waiting);
  failTutorial();
  h->advance(6);
  EXPECT_EQ(coins(), 100);
  EXPECT_EQ(hintRows().size(), 1u);
}

}  // namespace
}  // namespace uitest

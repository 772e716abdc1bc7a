// A car driven out through an exit: counted while still driving, faded out past its gate, switched
// off 0.3 s later with its engine sound cut off part-way down, and the 2-second count of the cars.
#include <algorithm>
#include <vector>

#include "engine/audio.h"
#include "engine/shape.h"
#include "lot_fixture.h"

namespace gameplaytest {
namespace {

using CarExit = Lot;

TEST_F(CarExit, TappedCarDrivesOutIsCountedAndSwitchedOffAfterThreeTenths) {
  load(0);
  tapCar("red");
  CarController& red = controller("red");
  ASSERT_TRUE(h->runUntil([&] { return manager().CarCounter == 1; }, 5));
  EXPECT_TRUE(red.isMovingForward) << "the gate contact ends while the car still drives";
  EXPECT_TRUE(car("red").activeSelf());
  EXPECT_FALSE(car("red").find("Arrow")->activeSelf()) << "the probe saw the exit gate, not a car";

  const double exitTime = h->runtime().time().time;
  const float startPitch = 1.0f;
  float lastPitch = startPitch;
  engine::AudioSource& sound = car("red").require<engine::AudioSource>();
  // Past its gate the car fades out, every painted part, and stays clear until it is switched off.
  std::vector<engine::Shape*> paint;
  auto collect = [&](auto& self, engine::Object& o) -> void {
    if (auto* s = o.get<engine::Shape>()) paint.push_back(s);
    for (auto& c : o.children()) self(self, *c);
  };
  collect(collect, car("red").child(0));
  ASSERT_GT(paint.size(), 1u);
  auto maxAlpha = [&] {
    float a = 0;
    for (auto* s : paint) a = std::max(a, s->color.a);
    return a;
  };
  const float alphaAtGate = maxAlpha();
  double clearAfter = -1;
  ASSERT_TRUE(h->runUntil(
      [&] {
        if (!car("red").activeSelf()) return true;
        lastPitch = sound.pitch;
        const float a = maxAlpha();
        if (clearAfter < 0 && a == 0) clearAfter = h->runtime().time().time - exitTime;
        if (clearAfter >= 0) {
          EXPECT_EQ(a, 0.0f) << "came back after it had faded";
        }
        return false;
      },
      1));
  const double offAfter = h->runtime().time().time - exitTime;
  EXPECT_NEAR(offAfter, CarController::kExitDelay, 1.5 / 60);
  EXPECT_GT(alphaAtGate, 0.8f);
  EXPECT_NEAR(clearAfter, CarController::kExitFade, 1.5 / 60);
  EXPECT_LT(clearAfter, offAfter);
  EXPECT_NEAR(sound.pitch, 0.7f, 0.04f) << "the 1-second wind-down is cut off at 0.3 s";
  EXPECT_LT(sound.pitch, lastPitch);
  EXPECT_GT(sound.pitch, red.targetPitch);

  h->advance(VexlotManager::kCountDelay);
  EXPECT_EQ(manager().CarCounter, 1) << "counted once";
  EXPECT_EQ(manager().TotalNumberCars, 3);
  EXPECT_EQ(errorLines(), 0u);
}

// A car turning north beside the east gate brushes that gate (its exit is counted there) and
// then drives through the north gate before it is switched off: still one car out, so the level
// is not won with the other car on the board.
TEST_F(CarExit, ACarThatTouchesTwoGatesIsCountedOnce) {
  loadLevelText(R"({"moves": 4, "cars": [
                      {"id": "a", "spot": [4.5, 5.4], "heading": 90, "path": [[5.25, 5.4], [5.25, 19.3]]},
                      {"id": "b", "spot": [-4.5, -5.4], "heading": 270, "path": [[-5.25, -5.4], [-5.25, -19.3]]}],
                    "exits": [{"id": "north", "at": [0, 9.8], "size": [12.6, 0.6]},
                              {"id": "south", "at": [0, -9.8], "size": [12.6, 0.6], "heading": 180},
                              {"id": "east A", "at": [6.35, 5.4], "size": [2.7, 0.6], "heading": 90}]})");
  tapCar("a");
  ASSERT_TRUE(waitGone("a", 2));
  h->advance(VexlotManager::kCountDelay);
  EXPECT_EQ(manager().CarCounter, 1);
  EXPECT_FALSE(manager().levelWon());
  ASSERT_TRUE(car("b").activeSelf());
  tapCar("b");
  ASSERT_TRUE(waitGone("b", 2));
  EXPECT_EQ(manager().CarCounter, 2);
  EXPECT_TRUE(manager().levelWon());
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(CarExit, WindDownShorterThanTheCutOffEndsAtTargetPitch) {
  load(1);
  controller("a").pitchDecreaseInterval = 0.2f;
  tapCar("a");
  ASSERT_TRUE(waitGone("a"));
  EXPECT_EQ(car("a").require<engine::AudioSource>().pitch, 0.0f);
}

}  // namespace
}  // namespace gameplaytest

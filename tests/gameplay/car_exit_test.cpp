// A car driven out through an exit: counted while still driving, switched off 0.3 s later with its
// engine sound cut off part-way down, and the 2-second count of the level's cars.
#include "engine/audio.h"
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
  ASSERT_TRUE(h->runUntil(
      [&] {
        if (!car("red").activeSelf()) return true;
        lastPitch = sound.pitch;
        return false;
      },
      1));
  const double offAfter = h->runtime().time().time - exitTime;
  EXPECT_NEAR(offAfter, CarController::kExitDelay, 1.5 / 60);
  EXPECT_NEAR(sound.pitch, 0.7f, 0.04f) << "the 1-second wind-down is cut off at 0.3 s";
  EXPECT_LT(sound.pitch, lastPitch);
  EXPECT_GT(sound.pitch, red.targetPitch);

  h->advance(VexlotManager::kCountDelay);
  EXPECT_EQ(manager().CarCounter, 1) << "counted once";
  EXPECT_EQ(manager().TotalNumberCars, 3);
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

// Pause (the level screen disables the manager and sets time scale 0): cars, routines and the
// count stand still and taps are ignored; resume carries on and does not count the cars again.
#include "lot_fixture.h"

namespace gameplaytest {
namespace {

using Pause = Lot;

TEST_F(Pause, PauseFreezesCarsAndTheCountAndIgnoresTapsResumeCarriesOn) {
  load(1);
  tapCar("a");
  h->advance(0.5);
  const engine::Vec3 frozenAt = car("a").transform().position();

  screen().KR_LevelPause();
  EXPECT_FALSE(manager().enabled());
  h->advance(3);
  tapCar("b");
  EXPECT_EQ(car("a").transform().position(), frozenAt);
  EXPECT_FALSE(controller("b").enabled()) << "taps are ignored while paused";
  EXPECT_EQ(level().MoveToComplete, 9);
  EXPECT_EQ(manager().TotalNumberCars, 0) << "the 2-second wait stands still";

  screen().KR_LevelResume();
  h->stepFrames(1);
  EXPECT_NE(car("a").transform().position(), frozenAt);
  ASSERT_TRUE(waitGone("a"));
  ASSERT_TRUE(h->runUntil([&] { return manager().TotalNumberCars != 0; }, 2));
  EXPECT_EQ(manager().TotalNumberCars, 6);

  screen().KR_LevelPause();
  screen().KR_LevelResume();
  h->advance(3);
  EXPECT_EQ(manager().TotalNumberCars, 6) << "a resume does not count the cars still on the board again";
  EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
}  // namespace gameplaytest

// The 2-second count of the level's cars: taken once, including cars already gone, and the level
// completes only against it (confetti at once, the complete screen 2 s later).
#include "engine/prefs.h"
#include "lot_fixture.h"
#include "state/constantss.h"

namespace gameplaytest {
namespace {

using Count = Lot;

TEST_F(Count, CarGoneBeforeTheCountStillCountsAndTheLastExitCompletes) {
  load(0);
  tapCar("green");
  // The limit of 1.9 s stays under the 2-second count, so green's exit is certain to come before
  // it.
  ASSERT_TRUE(waitGone("green", 1.9)) << "green is out and switched off before the count";
  EXPECT_EQ(manager().CarCounter, 1);
  EXPECT_EQ(manager().TotalNumberCars, 0) << "not counted yet: no exit can complete the level";

  // Waits for a point in runtime time, not for a further delay, since green's drive has already
  // used part of the 2 s. The extra frame lets the count itself run.
  h->runUntil([&] { return h->runtime().time().time >= VexlotManager::kCountDelay; }, VexlotManager::kCountDelay);
  h->stepFrames(1);
  EXPECT_EQ(manager().TotalNumberCars, 3) << "the cars the level started with";

  tapCar("red");
  ASSERT_TRUE(waitGone("red"));
  tapCar("blue");
  engine::Object& confetti = *h->runtime().find(levelPath_ + "/Confetti");
  ASSERT_TRUE(h->runUntil([&] { return manager().CarCounter == 3; }, 6));
  EXPECT_TRUE(confetti.activeSelf()) << "confetti with the last exit";
  EXPECT_FALSE(screenPart("Complete").activeSelf());
  const double lastExit = h->runtime().time().time;
  ASSERT_TRUE(h->runUntil([&] { return screenPart("Complete").activeSelf(); }, 3));
  // The tolerance is one and a half frames at 60 per second, 0.025 s, because a timer can fire no
  // finer than a frame.
  EXPECT_NEAR(h->runtime().time().time - lastExit, VexlotManager::kCompleteDelay, 1.5 / 60);
  EXPECT_EQ(h->prefs().getInt(Constantss::kTotalCash), 150);
  EXPECT_EQ(errorLines(), 0u);
}

// Here the last exit finds a total of 0 and completes nothing, so the count has to notice that all
// cars are already out.
TEST_F(Count, EveryCarOutBeforeTheCountCompletesAtTheCount) {
  loadLevelText(R"({"moves": 2, "cars": [{"id": "x", "spot": [0, 6], "path": [[0, 21]]}],
                    "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6]}]})");
  tapCar("x");
  ASSERT_TRUE(waitGone("x", 1.9));
  ASSERT_TRUE(h->runUntil([&] { return manager().TotalNumberCars == 1; }, VexlotManager::kCountDelay));
  EXPECT_TRUE(h->runtime().find(levelPath_ + "/Confetti")->activeSelf());
  // 2.1 s leaves just a little room above the 2-second delay between confetti and screen.
  ASSERT_TRUE(h->runUntil([&] { return screenPart("Complete").activeSelf(); }, 2.1));
  EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
}  // namespace gameplaytest

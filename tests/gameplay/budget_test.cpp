// The move budget: shown at level start, one move per tap that hits a car (also a moving one),
// nothing for taps on anything else, and the tap that leaves 0 fails the level for good.
#include "engine/device.h"
#include "engine/prefs.h"
#include "lot_fixture.h"
#include "state/constantss.h"

namespace gameplaytest {
namespace {

using Budget = Lot;

// The text on screen, the level's own counter and the single console line must agree on 10 after
// one frame.
TEST_F(Budget, LevelStartShowsTheBudgetFromTheLevelFile) {
  load(1);
  h->stepFrames(1);
  EXPECT_EQ(level().MoveToComplete, 10);
  EXPECT_EQ(moveText(), "10");
  EXPECT_TRUE(screenPart("Moves").activeSelf());
  EXPECT_EQ(linesExactly("moves10"), 1u);
  EXPECT_FALSE(screenPart("DoubleRoad").activeSelf());
}

// Both rounds load the same level text and differ only in the stored index, so the panel can't
// depend on the level's content. 7 is the neighbour just below the one index that opens it.
TEST_F(Budget, DoubleRoadPanelOpensOnlyAtLevelIndexEight) {
  const char* level = R"({"moves": 3, "cars": [{"id": "x", "spot": [0, 0], "path": [[0, 20]]}],
                          "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6]}]})";
  for (int index : {7, 8}) {
    // Stored before the load, so the level starts with this index already in place.
    h->prefs().setInt(Constantss::kLevel1, index);
    loadLevelText(level, 9);
    h->stepFrames(1);
    EXPECT_EQ(screenPart("DoubleRoad").activeSelf(), index == 8) << "level index " << index;
  }
}

// Level index 1 starts with 10 moves, so two taps on "a" leave 10 - 2 = 8, and the second neither
// stops the car nor is ignored.
TEST_F(Budget, EveryTapOnACarCostsAMoveAlsoOnAMovingCarAndOtherTapsAreFree) {
  load(1);
  tapCar("a");
  tapCar("a");
  EXPECT_EQ(level().MoveToComplete, 8) << "the second tap hit the car while it drove";
  EXPECT_EQ(moveText(), "8");
  EXPECT_TRUE(controller("a").isMovingForward);
  EXPECT_TRUE(manager().BoolMoving);

  const std::string lvl = levelPath_;
  // Three of the points are offset from the objects' own positions and so follow the level file;
  // the ground point is a fixed world position.
  const engine::Vec3 gate = h->runtime().find(lvl + "/Lot/Exits/north")->transform().position() + engine::Vec3(2, 1.2f, 0);
  const engine::Vec3 front = h->runtime().find(lvl + "/Lot/Cars/f/CarFront")->transform().position() + engine::Vec3(0, 0.3f, 0);
  const engine::Vec3 coin = h->runtime().find(lvl + "/Lot/Coins/1")->transform().position() + engine::Vec3(0, 0.4f, 0);
  const engine::Vec3 ground{-5, 0, -8};
  // The budget is read once after all four taps, so a wrong total doesn't tell which of them was
  // charged.
  for (engine::Vec3 p : {gate, front, coin, ground}) tapWorld(p);
  EXPECT_EQ(level().MoveToComplete, 8) << "an exit gate, a car's front trigger, a coin and the ground cost nothing";
  EXPECT_FALSE(controller("f").enabled());
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(Budget, TheTapThatLeavesZeroFailsAtOnceAndNothingIsTakenAfter) {
  load(0);  // 6 moves
  // Four taps on red and one on green use 5 of the 6 moves.
  for (int i = 0; i < 4; ++i) tapCar("red");
  tapCar("green");
  ASSERT_EQ(level().MoveToComplete, 1);
  // With red and green already gone, blue alone decides whether the car count reaches 3 later.
  ASSERT_TRUE(waitGone("red"));
  ASSERT_TRUE(waitGone("green"));
  ASSERT_FALSE(screenPart("Failed").activeSelf());

  tapCar("blue");
  EXPECT_EQ(level().MoveToComplete, 0);
  EXPECT_EQ(moveText(), "0");
  EXPECT_TRUE(screenPart("Failed").activeSelf()) << "at once, in the frame of the tap";
  EXPECT_TRUE(manager().levelFailed());

  // Blue is tapped again before it has left; if this tap were taken, the budget would drop to -1.
  tapCar("blue");
  EXPECT_EQ(level().MoveToComplete, 0) << "no tap is taken after the failure";
  ASSERT_TRUE(waitGone("blue")) << "the last tap still sent blue on its way";
  EXPECT_EQ(manager().CarCounter, 3);
  // Three seconds outlast the 2-second count of the cars. All 3 cars are out by then, so only the
  // earlier failure keeps the level from completing and paying cash.
  h->advance(3);
  EXPECT_EQ(manager().TotalNumberCars, 3);
  EXPECT_FALSE(h->runtime().find(levelPath_ + "/Confetti")->activeSelf()) << "a failed level does not complete";
  EXPECT_FALSE(screenPart("Complete").activeSelf());
  EXPECT_EQ(h->prefs().getInt(Constantss::kTotalCash), 0);
  EXPECT_EQ(errorLines(), 0u);
}

struct VibrationCase {
  const char* stored;  // null: the key is missing
  int vibrations;
  // gtest finds this by argument-dependent lookup when it prints a parameter. The null check
  // matters because streaming a null char pointer is undefined.
  friend void PrintTo(const VibrationCase& c, std::ostream* os) {
    if (c.stored)
      *os << "stored \"" << c.stored << "\"";
    else
      *os << "key missing";
  }
};

class Vibration : public Lot, public ::testing::WithParamInterface<VibrationCase> {};

TEST_P(Vibration, OnlyExactlyVibrationOnVibrates) {
  // A null case writes nothing, which leaves the key missing.
  if (GetParam().stored) h->prefs().setString(Constantss::kVibration, GetParam().stored);
  load(1);
  tapCar("a");
  EXPECT_EQ(h->device().vibrationCount(), GetParam().vibrations);
}

INSTANTIATE_TEST_SUITE_P(Values, Vibration,
                         ::testing::Values(VibrationCase{"VibrationOn", 1}, VibrationCase{"VibrationOff", 0},
                                           VibrationCase{nullptr, 0}, VibrationCase{"vibrationon", 0},
                                           VibrationCase{"VibrationOn ", 0}),
                         [](const auto& p) {
                           // Returns before the string below is built, since a std::string can't
                           // be made from null.
                           if (!p.param.stored) return std::string("missing");
                           std::string name = p.param.stored;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           // gtest names must be unique and free of spaces: "VibrationOn " at
                           // index 4 becomes "VibrationOn__4", while "VibrationOn" becomes
                           // "VibrationOn_0".
                           return name + "_" + std::to_string(p.index);
                         });

TEST_F(Budget, TutorialHintsFollowTheFirstExitAndTheNextTap) {
  load(0);
  h->stepFrames(1);
  EXPECT_TRUE(screenPart("Hand/Hint 0").activeSelf()) << "first start of level index 0";
  tapCar("red");
  // Stops in the frame the count reaches 1, so the hints must have switched by then, without
  // waiting for red to be switched off.
  ASSERT_TRUE(h->runUntil([&] { return manager().CarCounter == 1; }, 5));
  EXPECT_EQ(linesExactly("chala"), 1u);
  EXPECT_FALSE(screenPart("Hand/Hint 0").activeSelf());
  EXPECT_TRUE(screenPart("Hand/Hint 1").activeSelf());
  tapCar("green");
  EXPECT_FALSE(screenPart("Hand/Hint 1").activeSelf()) << "the next tap on a car hides the second hint";
}

}  // namespace
}  // namespace gameplaytest

// The blocking model against the real game: on small hand-made lots the model's order, chain and
// free cars are what the lot means, and where the model says a car is blocked the real car runs
// into that car and comes back.
#include "app/levels/level_solver.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

using BlockingModel = LevelWorkbench;

// Gates at the north and south edges and at both ends of an aisle along z = 0.
std::string lot(const std::string& cars, int moves) {
  // The cars text is pasted between the brackets, so it must be comma-separated objects without
  // brackets of its own; moves becomes the level's budget.
  return R"({"moves": )" + std::to_string(moves) + R"(, "cars": [)" + cars + R"(], "exits": [
    {"id": "north", "at": [0, 9.8], "size": [12.6, 0.6], "heading": 0},
    {"id": "south", "at": [0, -9.8], "size": [12.6, 0.6], "heading": 180},
    {"id": "east", "at": [6.35, 0], "size": [2.7, 0.6], "heading": 90},
    {"id": "west", "at": [-6.35, 0], "size": [2.7, 0.6], "heading": 270}]})";
}

// For a lot without an order, chain and free are placeholders: the test moves on before reading
// them.
struct LotCase {
  const char* name;
  std::string cars;
  const char* order;  // the model's tap order; empty: no order exists
  // chain counts the cars in the longest line of waiting, so 1 means that no car waits for
  // another; free counts the cars that can leave before any other has moved. With near and far
  // both waiting for parked, chain is 2, not 3, and free is 1.
  int chain, free;
};

TEST_F(BlockingModel, OrdersChainsAndFreeCarsOfSmallLotsAreWonInPlay) {
  // The spots and paths decide each result. In the first lot bay drives north along x = -0.75 from
  // z = -2.7 and must cross z = 0, where cross stands sideways around x = 0, so cross has to leave
  // first. Cars that are free at the same moment are expected in the order they are listed, as in
  // "bay beside" and "near far".
  const LotCase cases[] = {
      {"a bay car behind a crosswise car in the aisle it crosses",
       R"({"id": "bay", "spot": [-0.75, -2.7], "path": [[-0.75, 19.3]]},
          {"id": "cross", "spot": [0, 0], "heading": 90, "path": [[19.35, 0]]})",
       "cross bay", 2, 1},
      {"a car in the next column is beside the road, not on it",
       R"({"id": "bay", "spot": [-0.75, -2.7], "path": [[-0.75, 19.3]]},
          {"id": "beside", "spot": [0.75, 2.7], "heading": 180, "path": [[0.75, -19.3]]})",
       "bay beside", 1, 2},
      {"two cars turning onto one road both wait for the car parked on it",
       R"({"id": "near", "spot": [2.25, -2.7], "path": [[2.25, 0], [19.35, 0]]},
          {"id": "far", "spot": [-2.25, -2.7], "path": [[-2.25, 0], [19.35, 0]]},
          {"id": "parked", "spot": [3.75, 0], "heading": 90, "path": [[19.35, 0]]})",
       "parked near far", 2, 1},
      {"two cars facing each other across the aisle block each other's turn (front triggers meet)",
       R"({"id": "up", "spot": [0.75, -2.7], "path": [[0.75, 0], [19.35, 0]]},
          {"id": "down", "spot": [0.75, 2.7], "heading": 180, "path": [[0.75, 0], [-19.35, 0]]})",
       "", 0, 0},
  };
  for (const LotCase& c : cases) {
    SCOPED_TRACE(c.name);
    levels::CheckedLevel level = levels::checkLevelText(lot(c.cars, 8), c.name);
    levels::SolveReport r = levels::solveLevel(level, harness());
    // Each car waits for the other here, so the solver must give up and name the cycle as its
    // reason, not merely fail.
    if (std::string(c.order).empty()) {
      EXPECT_FALSE(r.solved);
      EXPECT_NE(r.failure.find("cycle"), std::string::npos) << r.failure;
      continue;
    }
    ASSERT_TRUE(r.solved) << r.failure;
    std::string order;
    // Joins the ids with single spaces and no leading one, so cross then bay compares equal to
    // "cross bay".
    for (const std::string& id : r.order) order += (order.empty() ? "" : " ") + id;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(r.longestChain, c.chain);
    EXPECT_EQ(r.freeAtStart, c.free);
  }
}

// Taps just the car that is held up and leaves its blocker parked, so the result must be a bounce
// that names the blocker.
TEST_F(BlockingModel, ACarTheModelHoldsUpRunsIntoItsBlockerAndComesBackForAMove) {
  struct Blocked {
    const char* name;
    std::string cars;
    const char* tapped;
    const char* hit;
    // Tells the two kinds of hit apart: false for the other car's body, true for its front. up
    // turns at (0.75, 0), right ahead of down, which faces south from z = 2.7, so it meets the
    // front.
    bool front;
  };
  const Blocked cases[] = {
      {"into the body of a crosswise car", R"({"id": "bay", "spot": [-0.75, -2.7], "path": [[-0.75, 19.3]]},
                                              {"id": "cross", "spot": [0, 0], "heading": 90, "path": [[19.35, 0]]})",
       "bay", "cross", false},
      {"into the front of a car across the aisle", R"({"id": "up", "spot": [0.75, -2.7], "path": [[0.75, 0], [19.35, 0]]},
                                                      {"id": "down", "spot": [0.75, 2.7], "heading": 180, "path": [[0.75, -19.3]]})",
       "up", "down", true},
  };
  for (const Blocked& c : cases) {
    SCOPED_TRACE(c.name);
    levels::CheckedLevel level = levels::checkLevelText(lot(c.cars, 8), c.name);
    const levels::PlayResult r = levels::playLevel(harness(), level.level, {c.tapped});
    // Guards the taps[0] reads below, which would run past the end if no tap had been recorded.
    ASSERT_EQ(r.taps.size(), 1u);
    EXPECT_EQ(r.taps[0].kind, levels::TapOutcome::Kind::Bounced);
    EXPECT_EQ(r.taps[0].hitCar, c.hit);
    EXPECT_EQ(r.taps[0].hitFront, c.front);
    // The lot starts with 8 moves, so one bounce leaves 7.
    EXPECT_EQ(r.movesLeft, 7) << "the bounce cost a move";
    EXPECT_FALSE(r.completed);
  }
}

}  // namespace
}  // namespace levelstest

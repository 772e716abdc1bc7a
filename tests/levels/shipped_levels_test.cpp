// The shipped levels: every one passes validate and is won by the real game within its budget
// (so no unsolvable level can land), and together they keep the difficulty curve the game is
// designed around.
#include <algorithm>
#include <set>
#include <tuple>

#include "app/levels/level_solver.h"
#include "gameplay/level_set.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

constexpr int kShippedLevels = 40;

class ShippedLevel : public LevelWorkbench, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, ValidatesAndIsWonInPlayWithinItsBudget) {
  levels::CheckedLevel level = levels::checkLevelFile(shipped(GetParam()));
  levels::SolveReport report = levels::solveLevel(level, harness(), {true, {GetParam(), "scenes/level.json", {}}});
  ASSERT_TRUE(report.solved) << report.failure;
  EXPECT_TRUE(report.play.completed);
  // Each car costs one move when no tap is wasted, and a move left over means the budget was above
  // the car count.
  EXPECT_EQ(report.play.movesUsed, report.cars);
  EXPECT_GT(report.play.movesLeft, 0);
  EXPECT_EQ(report.play.errorLines, 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(0, kShippedLevels),
                         [](const auto& p) { return "level_" + std::to_string(p.param); });

// The model's figures of every shipped level, by index.
struct Figures {
  int cars, spare, chain, free;
  bool turns, southGate;
};

class Curve : public LevelWorkbench {
 protected:
  // A failed ASSERT in here keeps the test body from running, so the tests can index figures up to
  // kShippedLevels - 1 without checking its size.
  void SetUp() override {
    LevelWorkbench::SetUp();
    for (int i = 0; i < kShippedLevels; ++i) {
      levels::CheckedLevel level = levels::checkLevelFile(shipped(i));
      levels::SolveReport r = levels::solveLevel(level, harness(), {false, {}});
      ASSERT_TRUE(r.solved) << r.label << ": " << r.failure;
      // A path of one point is a straight drive out; further points stand for turns on the way.
      bool turns = std::any_of(level.level.cars.begin(), level.level.cars.end(), [](const LevelCar& c) { return c.path.size() > 1; });
      bool south = std::any_of(level.level.exits.begin(), level.level.exits.end(), [](const LevelExit& e) { return e.heading == 180; });
      figures.push_back({r.cars, r.spareMoves, r.longestChain, r.freeAtStart, turns, south});
      // Moves the level out, so turns and south have to be read from it first.
      levelsByIndex.push_back(std::move(level.level));
    }
  }
  std::vector<Figures> figures;
  std::vector<LevelDesc> levelsByIndex;
};

TEST_F(Curve, FortyLevelsShipInTheSceneList) {
  EXPECT_EQ(shippedLevelFiles(harness().runtime()).size(), static_cast<size_t>(kShippedLevels));
}

struct Band {
  const char* what;
  int first, last;
  int minCars, maxCars, minSpare, maxSpare, maxChain;
};

TEST_F(Curve, EachStretchStaysInItsBand) {
  // Both ends of a range are included and ranges overlap: index 35 has to satisfy the last two
  // bands, so 5 spare moves pass the third but fail the fourth. Indices 10 to 19 fall in no band.
  const Band bands[] = {
      {"a tutorial of two or three cars", 0, 0, 2, 3, 1, 9, 3},
      {"a gentle ramp after it", 1, 9, 2, 12, 3, 9, 5},
      {"later levels of 15 to 30 cars", 20, 39, 15, 30, 1, 9, 30},
      {"slack down to one or two spare moves for the hard ones", 33, 39, 15, 30, 1, 3, 30},
  };
  for (const Band& b : bands)
    for (int i = b.first; i <= b.last; ++i) {
      const Figures& f = figures[static_cast<size_t>(i)];
      EXPECT_TRUE(f.cars >= b.minCars && f.cars <= b.maxCars && f.spare >= b.minSpare && f.spare <= b.maxSpare && f.chain <= b.maxChain)
          << b.what << ": level index " << i << " has " << f.cars << " cars, " << f.spare << " spare moves, chain " << f.chain;
    }
  // These starting values fail the checks below, so a set without a level of 25 or more cars
  // cannot pass unnoticed.
  int spareAtTwentyFiveCars = 9, hardest = 0;
  for (const Figures& f : figures)
    if (f.cars >= 25) spareAtTwentyFiveCars = std::min(spareAtTwentyFiveCars, f.spare), hardest = std::max(hardest, f.chain);
  EXPECT_LE(spareAtTwentyFiveCars, 2);
  EXPECT_GE(hardest, 12) << "long blocking chains in the big levels";
  for (size_t i = 20; i < figures.size(); ++i) {
    if (figures[i].cars >= 25) {
      EXPECT_LE(figures[i].free, 4) << "few free cars at the start of level index " << i;
    }
  }
}

TEST_F(Curve, SharedRoadsAndTheSouthGateArriveAtIndexEight) {
  for (int i = 0; i < kShippedLevels; ++i) {
    // The comparison works both ways: no level before index 8 may have a turn, and each one from
    // there on must. The south gate is demanded at index 8 alone; later levels may lack it.
    EXPECT_EQ(figures[static_cast<size_t>(i)].turns, i >= 8) << "turns onto shared roads, level index " << i;
    if (i < 8) {
      EXPECT_FALSE(figures[static_cast<size_t>(i)].southGate) << "level index " << i;
    }
  }
  EXPECT_TRUE(figures[8].southGate) << "the double-road panel says cars leave at the top and the bottom";
}

TEST_F(Curve, ASawtoothNotAStraightClimb) {
  int breathers = 0;
  // A breather has at least 3 fewer cars and a shorter chain than the level before it: after 24
  // cars and chain 9, 21 cars and chain 8 count, 22 cars do not.
  for (size_t i = 10; i + 1 < figures.size(); ++i)
    if (figures[i + 1].cars + 3 <= figures[i].cars && figures[i + 1].chain < figures[i].chain) ++breathers;
  EXPECT_GE(breathers, 8);
}

TEST_F(Curve, NoTwoLevelsAlike) {
  // Reduces a level to spots in hundredths and headings, so ids, colours and paths do not make two
  // levels differ.
  auto places = [](const LevelDesc& l) {
    std::set<std::tuple<int, int, int>> s;
    for (const LevelCar& c : l.cars) s.insert({static_cast<int>(c.spot.x * 100), static_cast<int>(c.spot.y * 100), static_cast<int>(c.heading)});
    return s;
  };
  for (size_t a = 0; a < levelsByIndex.size(); ++a)
    for (size_t b = a + 1; b < levelsByIndex.size(); ++b) {
      auto pa = places(levelsByIndex[a]), pb = places(levelsByIndex[b]);
      size_t shared = 0;
      for (const auto& p : pa) shared += pb.count(p);
      // Size of the union, with common places counted once. Two levels of 20 cars sharing 13
      // places have 27 in all, and 26 < 27 passes; sharing 14 leaves 26, and 28 fails.
      const size_t either = pa.size() + pb.size() - shared;
      EXPECT_LT(shared * 2, either) << "level indices " << a << " and " << b << " share " << shared << " of " << either << " car places";
    }
}

}  // namespace
}  // namespace levelstest

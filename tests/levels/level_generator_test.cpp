// generate: a level built blocking order first is proved by the real game, reaches the cars and
// targets asked for, and comes out the same for the same seed.
#include "app/levels/level_generator.h"
#include "app/levels/level_writer.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

using Generator = LevelWorkbench;

TEST_F(Generator, BuildsProvedLevelsNearTheirTargets) {
  struct Ask {
    int cars;
    float difficulty;
    const char* rows;
  };
  // The three asks run from small and easy to large and hard. The null rows of the middle one
  // leave the default layout of GenerateOptions in place.
  for (const Ask& a : {Ask{6, 0.1f, "BAB"}, Ask{14, 0.5f, nullptr}, Ask{24, 0.9f, "ABBABBA"}}) {
    SCOPED_TRACE(a.cars);
    levels::GenerateOptions o;
    o.seed = 11;
    o.cars = a.cars;
    o.difficulty = a.difficulty;
    if (a.rows) {
      levels::LotLayout layout;
      ASSERT_TRUE(layout.setRows(a.rows));
      o.layout = layout;
    }
    const levels::GeneratedLevel g = levels::generateLevel(o, harness());
    EXPECT_TRUE(g.report.solved) << g.report.failure;
    EXPECT_TRUE(g.report.play.completed);
    EXPECT_EQ(g.report.cars, a.cars);
    EXPECT_EQ(g.report.spareMoves, levels::spareTargetOf(o));
    // Car count and spare moves have to match exactly, while chain and free cars may miss their
    // targets by up to 2: a chain target of 5 accepts 3 to 7.
    EXPECT_NEAR(g.report.longestChain, g.chainTarget, 2);
    EXPECT_NEAR(g.report.freeAtStart, g.freeTarget, 2);
    // What is written is what was proved.
    const levels::CheckedLevel again = levels::checkLevelText(levels::levelToText(g.level, g.comment), "again");
    EXPECT_EQ(again.level.cars.size(), g.level.cars.size());
  }
}

TEST_F(Generator, TheSameSeedGivesTheSameLevelAndAnotherSeedAnother) {
  auto text = [&](uint32_t seed) {
    levels::GenerateOptions o;
    o.seed = seed;
    o.cars = 12;
    // Both runs within a comparison are given the same harness, so equal texts for seed 5 also
    // show that one run leaves nothing behind that changes the other.
    const levels::GeneratedLevel g = levels::generateLevel(o, harness());
    return levels::levelToText(g.level, g.comment);
  };
  EXPECT_EQ(text(5), text(5));
  EXPECT_NE(text(5), text(6));
}

TEST_F(Generator, TheToolWritesTheLevelAndRefusesALotTooSmall) {
  const ToolRun made = tool({"generate", "--seed", "3", "--cars", "9", "--difficulty", "easy", "--out", path("made.json")});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(tool({"validate", path("made.json")}).status, 0);
  EXPECT_NE(made.out.find("solved in play"), std::string::npos) << made.out;

  // Two rows of 4 columns give the 8 places named in the message, so 12 cars cannot fit. The
  // arguments themselves parse, hence status 1 and not the 2 of a bad command line.
  const ToolRun cramped = tool({"generate", "--seed", "3", "--cars", "12", "--rows", "BB", "--columns", "4"});
  EXPECT_EQ(cramped.status, 1);
  EXPECT_NE(cramped.err.find("has room for 8 cars"), std::string::npos) << cramped.err;
}

}  // namespace
}  // namespace levelstest

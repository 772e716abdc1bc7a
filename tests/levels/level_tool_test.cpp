// vexlot-levels on good and bad input: a broken level file is rejected by validate (and by solve
// and render) with one error line naming the file, the car and the field, the tool exits non-zero,
// and a bad command line is told apart from a bad file.
#include "engine/file_read.h"
#include "gameplay/level_file.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

using LevelTool = LevelWorkbench;

// A north gate and a car that drives straight out through it; cases replace the car.
std::string levelWith(const std::string& car, const std::string& moves = "4") {
  return R"({"moves": )" + moves + R"(, "cars": [)" + car +
         R"(], "exits": [{"id": "north", "at": [0, 9.8], "size": [12, 0.6], "heading": 0}]})";
}

struct BadFile {
  const char* name;
  std::string text;
  std::vector<const char*> mentions;  // what the one error line must name, besides the file
};

TEST_F(LevelTool, BrokenFilesAreRejectedWithOneErrorNamingFileCarAndField) {
  const BadFile cases[] = {
      {"not_json", "{\"moves\": 4, \"cars\": [", {"line"}},
      {"no_budget", R"({"cars": [], "exits": []})", {"moves"}},
      {"budget_too_small", levelWith(R"({"id": "x", "spot": [0, 0], "path": [[0, 20]]})", "1"), {"moves", "at least 2"}},
      {"sideways_first_leg", levelWith(R"({"id": "x", "spot": [0, 0], "heading": 90, "path": [[0, 20]]})"), {"car 'x'", "path[0]"}},
      {"no_gate_on_the_way", levelWith(R"({"id": "x", "spot": [0, 0], "heading": 180, "path": [[0, -20]]})"), {"car 'x'", "path", "exit gate"}},
      {"parked_off_the_board", levelWith(R"({"id": "x", "spot": [0, -9.5], "path": [[0, 20]]})"), {"car 'x'", "spot", "board"}},
      {"leaves_the_lot_first",
       levelWith(R"({"id": "x", "spot": [3, -8], "heading": 90, "path": [[9, -8], [9, 8], [0, 8], [0, 20]]})"),
       {"car 'x'", "path[0]", "leaves the lot"}},
      // Its nose swings into the west gate where it turns north: counted out there, mid-lot.
      {"grazes_a_gate_on_its_way",
       R"({"moves": 4, "cars": [{"id": "x", "spot": [-2, 0], "heading": 270, "path": [[-5.25, 0], [-5.25, 20]]}],
           "exits": [{"id": "north", "at": [0, 9.8], "size": [12, 0.6], "heading": 0},
                     {"id": "west", "at": [-6.35, 0], "size": [2.7, 0.6], "heading": 270}]})",
       {"car 'x'", "path[0]", "exit 'west'", "before it leaves the lot for good"}},
      {"same_id_twice",
       levelWith(R"({"id": "x", "spot": [-2, 0], "path": [[-2, 20]]}, {"id": "x", "spot": [2, 0], "path": [[2, 20]]})"),
       {"car 'x'", "id used twice"}},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = writeFile(std::string(c.name) + ".json", c.text);
    for (const char* command : {"validate", "solve", "render"}) {
      std::vector<std::string> args{command, file};
      if (std::string(command) == "render") args.insert(args.end(), {"--out", path("x.png")});
      const ToolRun r = tool(args);
      EXPECT_EQ(r.status, 1) << command;
      EXPECT_EQ(countLines(r.err, ""), 1u) << command << ": " << r.err;
      EXPECT_EQ(countLines(r.err, file), 1u) << r.err;
      for (const char* m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << command << " should name " << m << ": " << r.err;
    }
  }
}

TEST_F(LevelTool, FitMovesTheGatesToTheLotSoAGrazingRouteClearsItsGate) {
  // x turns north at x = -5.25, its nose swinging into the west gate that y leaves by; nothing
  // uses the east gate; the north gate spans the whole board for one car.
  const std::string file = writeFile("grazing.json", R"({"comment": "kept", "moves": 4,
      "cars": [{"id": "x", "spot": [-2, 0], "heading": 270, "path": [[-5.25, 0], [-5.25, 20]]},
               {"id": "y", "spot": [1.5, 0], "heading": 270, "path": [[-20, 0]]}],
      "exits": [{"id": "north", "at": [0, 9.8], "size": [12, 0.6], "heading": 0},
                {"id": "west", "at": [-6.35, 0], "size": [2.7, 0.6], "heading": 270},
                {"id": "east", "at": [6.35, 0], "size": [2.7, 0.6], "heading": 90}]})");
  ASSERT_EQ(tool({"validate", file}).status, 1);
  const ToolRun fit = tool({"fit", file});
  ASSERT_EQ(fit.status, 0) << fit.err;
  const ToolRun again = tool({"validate", file});
  EXPECT_EQ(again.status, 0) << again.err;

  const LevelDesc level = loadLevelFile(file);
  ASSERT_EQ(level.exits.size(), 2u) << "the east gate no car uses is gone";
  const LevelExit& north = level.exits[0];
  EXPECT_EQ(north.id, "north");
  EXPECT_LT(north.size.x, 3.0f) << "cut to the one car that drives through it";
  EXPECT_NEAR(north.at.x, -5.25f, 0.01f);
  EXPECT_LT(north.at.y, 9.8f) << "moved in to the lot's edge";
  EXPECT_EQ(level.exits[1].id, "west");
  EXPECT_LE(level.exits[1].at.x + level.exits[1].size.y / 2, -5.25f - 1.35f) << "its inner face past the turn's swing";
  EXPECT_NE(engine::readBoundedFile(file).find("\"kept\""), std::string::npos) << "the comment stays";
}

TEST_F(LevelTool, OneBadFileAmongGoodOnesFailsTheRunAndTheOthersAreStillReported) {
  const std::string good = writeFile("good.json", levelWith(R"({"id": "x", "spot": [0, 0], "path": [[0, 20]]})"));
  const std::string missing = path("missing.json");
  const ToolRun r = tool({"validate", good, missing, shipped(3)});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(countLines(r.out, ": ok ("), 2u) << r.out;
  EXPECT_EQ(countLines(r.err, "missing.json"), 1u) << r.err;
}

TEST_F(LevelTool, SolvePrintsTheTapOrderAndTheFigures) {
  // Three cars in one column facing north: the front one first, then the next.
  const std::string file = writeFile("column.json", levelWith(R"({"id": "back", "spot": [0, -4], "path": [[0, 20]]},
                                                                  {"id": "mid", "spot": [0, -1], "path": [[0, 20]]},
                                                                  {"id": "front", "spot": [0, 2], "path": [[0, 20]]})",
                                                              "6"));
  const ToolRun r = tool({"solve", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("taps: front mid back"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cars 3, budget 6, minimum moves 3, spare moves 2, difficulty: longest chain 3, free at start 1"),
            std::string::npos)
      << r.out;
}

TEST_F(LevelTool, ABadCommandLineIsStatusTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"explode"}, {"validate"}, {"generate", "--seed", "1", "--cars", "5", "--difficulty", "impossible"},
           {"generate", "--seed", "1", "--cars", "5", "--rows", "BXB"}}) {
    const ToolRun r = tool(args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "no arguments" : args[0]);
  }
}

}  // namespace
}  // namespace levelstest

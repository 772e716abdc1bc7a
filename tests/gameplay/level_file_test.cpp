// Level files: the shipped ones load; broken ones are refused with an error naming the file, the
// car or exit, and the field; a scene that includes a broken level names both files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/startup.h"
#include "engine/harness.h"
#include "engine/scene_loader.h"
#include "gameplay/level_file.h"

namespace gameplaytest {
namespace {

TEST(LevelFile, ShippedLevelsLoadAndLeaveEveryCarAMove) {
  engine::Runtime rt;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(levelFileName(i));
    LevelDesc level;
    // A load that throws ends the test here, because the checks below would otherwise read a
    // default LevelDesc.
    ASSERT_NO_THROW(level = loadLevelFile(rt.assetPath(levelFileName(i))));
    EXPECT_GE(level.cars.size(), i == 0 ? 2u : 4u);
    // Strictly greater, so a player who taps each car once still has a move to spare.
    EXPECT_GT(level.moves, static_cast<int>(level.cars.size()));
  }
}

// A valid level; each case replaces one piece of it.
const char* kBase = R"({"moves": 4,
  "cars": [{"id": "x", "spot": [0, 0], "heading": 0, "color": "#ff0000", "path": [[0, 20]]},
           {"id": "y", "spot": [3, 0], "path": [[3, 20]]}],
  "exits": [{"id": "north", "at": [0, 10], "size": [12, 0.6]}]})";

// One edit to kBase: the first occurrence of `from` becomes `to`, and the error must contain
// `message`. That is a fragment, so a case may leave out the file name and start at the car or
// exit.
struct BrokenCase {
  const char* name;
  const char* from;
  const char* to;
  const char* message;
  friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, IsRefusedNamingFileCarAndField) {
  std::string text = kBase;
  const BrokenCase& c = GetParam();
  size_t at = text.find(c.from);
  // Guards the table against edits to kBase: a `from` that no longer occurs is reported by its
  // text, instead of replace() throwing std::out_of_range on npos.
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  try {
    parseLevelText(text, "levels/lvl.json");
    FAIL() << "accepted";
  } catch (const LevelFileError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// Some values are chosen to pass a weaker check. 4294967306 is 2^32 + 10, so cut to 32 bits it
// would read as a valid budget of 10. The gate at z = 10 is 0.6 deep and ends at 10.3, so a path
// ending at 11 passes it but stops 0.70 beyond, while one ending at 6 does not reach it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevel,
    ::testing::Values(
        BrokenCase{"NotJson", R"("moves": 4,)", R"("moves": 4,,)", "levels/lvl.json: line 1"},
        BrokenCase{"NoBudget", R"("moves": 4,)", "", "levels/lvl.json: missing \"moves\""},
        BrokenCase{"BudgetPast32Bits", R"("moves": 4)", R"("moves": 4294967306)", "levels/lvl.json: moves: expected a whole number from 0 to 9999"},
        BrokenCase{"BudgetNotAboveCars", R"("moves": 4)", R"("moves": 2)", "levels/lvl.json: moves: 2 moves for 2 cars"},
        BrokenCase{"UnknownCarKey", R"("color": "#ff0000")", R"("colour": "#ff0000")", "car 'x': unknown key 'colour'"},
        BrokenCase{"BadColour", "#ff0000", "red", "car 'x': color: expected a colour"},
        BrokenCase{"SpotNotAPoint", R"("spot": [0, 0])", R"("spot": 0)", "car 'x': spot: expected [x, z]"},
        BrokenCase{"IdTwice", R"("id": "y")", R"("id": "x")", "car 'x': id used twice"},
        BrokenCase{"SpotsOverlap", "[3, 0]", "[0.8, 0]", "car 'x': spot: overlaps car 'y'"},
        BrokenCase{"FirstLegSideways", R"("path": [[0, 20]])", R"("path": [[1, 1], [0, 20]])",
                   "car 'x': path[0]: the first leg must run straight ahead"},
        BrokenCase{"NoGateOnThePath", "[0, 20]", "[0, 6]", "car 'x': path: never passes an exit gate"},
        BrokenCase{"EndsAtTheGate", "[0, 20]", "[0, 11]", "car 'x': path[0]: the last waypoint is 0.70 from exit 'north'"},
        BrokenCase{"ExitWithoutSize", R"(, "size": [12, 0.6])", "", "exit 'north': missing \"size\""}),
    [](const auto& p) { return std::string(p.param.name); });

// Both loops run to `<=` the limit and so build one entry too many: 121 cars and 201 coins. The
// cars share one spot and outnumber the 4 moves, so the expected message also requires the count
// to be refused before the overlap or the budget. The numbers in the messages are literals and
// must follow the constants.
TEST(LevelFile, CarsAndCoinsPastWhatALotHoldsAreRefusedNamingTheLimit) {
  std::string cars = "[";
  for (size_t i = 0; i <= LevelMeasures::kMaxCars; ++i) cars += std::string(i ? "," : "") + R"({"id": "c)" + std::to_string(i) + R"(", "spot": [0, 0], "path": [[0, 14]]})";
  cars += "]";
  std::string tooManyCars = kBase;
  // Swaps the whole cars array. The first "]}]," closes the second car and the array, and + 3
  // takes in its brackets but leaves the comma before "exits".
  tooManyCars.replace(tooManyCars.find("[{"), tooManyCars.find("]}],") + 3 - tooManyCars.find("[{"), cars);
  std::string coins = R"(, "coins": [)";
  for (size_t i = 0; i <= LevelMeasures::kMaxCoins; ++i) coins += std::string(i ? "," : "") + R"({"at": [1, 1]})";
  // The last brace closes the whole level, so the coins, with their leading comma, become its
  // final key.
  std::string tooManyCoins = std::string(kBase).insert(std::string(kBase).rfind('}'), coins + "]");
  const std::pair<std::string, std::string> cases[] = {
      {tooManyCars, "levels/lvl.json: cars: 121 cars; a lot holds at most 120"},
      {tooManyCoins, "levels/lvl.json: coins: 201 coins; a level holds at most 200"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseLevelText(text, "levels/lvl.json");
      // Unlike FAIL, this does not leave the test, so the coin case still runs when the car case
      // is accepted.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const LevelFileError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(LevelFile, SceneIncludingABrokenLevelNamesTheSceneAndTheLevelFile) {
  app::registerAllTypes();
  engine::Harness h;
  engine::SceneLoader loader(h.runtime());
  const std::string scene = R"({"objects": [{"name": "Levels", "children": [
      {"generate": "level", "file": "levels/level_000.json"}, {"generate": "level", "file": "levels/missing.json"}]}]})";
  try {
    loader.loadSceneText(scene, "scenes/x.json", -2);
    FAIL() << "accepted";
  } catch (const engine::SceneError& e) {
    // Children count from 0, so /children/1 is the missing file; the valid level before it must
    // not be blamed.
    EXPECT_NE(std::string(e.what()).find("scenes/x.json: /objects/0/children/1: levels/missing.json: cannot open"), std::string::npos)
        << e.what();
  }
}

// One parse serves the scene load and the lot built later, yet a rewritten file is never stale.
TEST(LevelFile, LevelFilesParseOnceAndFollowTheFile) {
  engine::Harness h;
  const std::string path = h.dataDir() + "/lvl.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next get().
  auto write = [&](const std::string& text) { std::ofstream(path) << text; };
  LevelFiles& files = h.runtime().system<LevelFiles>();

  write(kBase);
  // The address is kept to tell a reused entry from a new parse; it is not read again once the
  // file is rewritten.
  const LevelDesc* first = &files.get(path);
  EXPECT_EQ(first->moves, 4);
  EXPECT_EQ(&files.get(path), first) << "the same text is not parsed again";

  std::string more = kBase;
  const std::string moves = "\"moves\": 4";
  // One digit replaces another, so the file keeps its length and a check on size alone would miss
  // the change.
  more.replace(more.find(moves), moves.size(), "\"moves\": 9");
  write(more);
  EXPECT_EQ(files.get(path).moves, 9);

  write("{");
  EXPECT_THROW(files.get(path), LevelFileError);
  write(kBase);
  // Getting 4 here, not 9, shows that neither the failed read nor the entry before it is served.
  EXPECT_EQ(files.get(path).moves, 4) << "a failed read leaves nothing behind";
  std::filesystem::remove(path);
  EXPECT_THROW(files.get(path), LevelFileError) << "a file gone is not served from memory";
}

}  // namespace
}  // namespace gameplaytest

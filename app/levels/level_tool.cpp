/*
 * Turns one command line into a run of a single subcommand over level files or recorded play data,
 * and sums up the outcome as an exit status. runLevelTool binds the options to local argument
 * structs, parses, and passes them with the two output streams to the function for the chosen
 * subcommand. Level files go through the level checker before they are solved, drawn or rewritten,
 * and a LevelFileError from it becomes a message and status 1. Commands that take several files
 * share one pattern, a status that starts at 0 and can only be raised. What those functions do not
 * catch ends in runLevelTool's last handler.
 */
#include "app/levels/level_tool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <ostream>

#include "app/levels/fleet.h"
#include "app/levels/funnel.h"
#include "app/levels/gate_fit.h"
#include "app/levels/report.h"
#include "app/levels/level_check.h"
#include "app/levels/level_generator.h"
#include "app/levels/level_render.h"
#include "app/levels/level_solver.h"
#include "app/levels/level_writer.h"
#include "engine/file_read.h"
#include "engine/scene_loader.h"
#include "gameplay/lot_framing.h"

namespace levels {

namespace {

// A phone page 390 CSS px wide shows the game at its 9:16 shape.
constexpr engine::Vec2 kPhoneGame{390, 390 * 16 / 9.0f};

// The narrowest car's width on that phone, in CSS px, at its roof (what a tap's ray meets first),
// with the lot framed as the level scene frames it over the banner strip.
float smallestTapWidth(const LevelDesc& level) {
  engine::Vec2 lo, hi;
  lotGroundBounds(level, lo, hi);
  const LotView view;
  const engine::Vec3 camera = frameLot(lo, hi, kPhoneGame, view, phoneBannerStrip(kPhoneGame));
  float narrowest = 1e9f;
  // Takes the shorter side of each car, whichever axis it lies on, then the smallest over the lot:
  // cars of 1.2 by 2.4 and 1.0 by 2.0 give 1.0.
  for (const LevelCar& car : level.cars) narrowest = std::min(narrowest, std::min(car.size.x, car.size.y));
  return narrowest * pixelsPerUnit(camera.y, LevelMeasures::kCarHeight, kPhoneGame.y, view.fieldOfView);
}

// A file that fails puts its message on `err` and sets the status to 1, but the loop goes on, so
// one run lists the problems of all the files given.
int validateFiles(const std::vector<std::string>& files, bool report, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& f : files) {
    try {
      CheckedLevel level = checkLevelFile(f);
      out << f << ": ok (" << level.level.cars.size() << " cars, " << level.level.exits.size() << " exits, " << level.level.moves
          << " moves)";
      // The result line is still open here; the width is appended to it and the newline comes
      // after, with or without the report.
      if (report) {
        char width[96];
        std::snprintf(width, sizeof width, "; smallest car %.0f CSS px wide on a 390 px phone", smallestTapWidth(level.level));
        out << width;
      }
      out << "\n";
    } catch (const LevelFileError& e) {
      err << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

// One harness is made up front and reused for all the files. `play` off leaves `verify` false, so
// the model's order is reported without being played.
int solveFiles(const std::vector<std::string>& files, bool play, std::ostream& out, std::ostream& err) {
  int status = 0;
  engine::Harness harness = makePlayHarness();
  SolveOptions options;
  options.verify = play;
  for (const std::string& f : files) {
    try {
      // checkLevelFile runs first and throws on a bad file, so the solver is handed checked
      // levels. A level that checks but is not solved is no exception: its report goes to `err`
      // instead of `out` and counts as a failure.
      SolveReport report = solveLevel(checkLevelFile(f), harness, options);
      (report.solved ? out : err) << describeReport(report);
      if (!report.solved) status = 1;
    } catch (const LevelFileError& e) {
      err << e.what() << "\n";
      status = 1;
    } catch (const engine::SceneError& e) {
      // A scene error is caught per file, so it fails this level and the rest are still solved.
      // The file name is added here, while a LevelFileError's text is printed as it stands.
      err << f << ": cannot play: " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

// Rewrites each file's gates fitted to its lot (its cars, moves, coins and comment stay), then
// checks it again.
int fitFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& f : files) {
    try {
      LevelDesc level = loadLevelFile(f);
      level.exits = fitGates(level);
      // The comment is fetched from the raw JSON because levelToText and writeLevelFile take it as
      // a separate argument. One that is absent or not a string becomes empty, and the writer then
      // leaves it out.
      const nlohmann::json file = nlohmann::json::parse(engine::readBoundedFile(f));
      const std::string comment = file.contains("comment") && file["comment"].is_string() ? file["comment"].get<std::string>() : "";
      // Checks the very text about to be written, before the file is touched. If the fitted gates
      // do not pass, this throws, the write below is skipped and the level on disk stays as it
      // was.
      checkLevelText(levelToText(level, comment), f);
      if (!writeLevelFile(f, level, comment)) {
        err << f << ": cannot write the level file\n";
        status = 1;
        continue;
      }
      out << f << ": gates fitted (" << level.exits.size() << " exits)\n";
    } catch (const LevelFileError& e) {
      err << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

// "easy", "medium", "hard", "expert" or a number from 0 to 1.
bool parseDifficulty(const std::string& text, float& out) {
  if (text == "easy") out = 0.2f;
  else if (text == "medium") out = 0.5f;
  else if (text == "hard") out = 0.8f;
  else if (text == "expert") out = 1.0f;
  else {
    try {
      // std::stof stops at the first character it cannot use, so `used` must equal the whole
      // length: "0.5x" reads 0.5 with 3 of 4 characters used and is refused. The range test is
      // written as a negation so that "nan", for which both comparisons are false, is refused too.
      // `out` may already hold the refused number when this returns false.
      size_t used = 0;
      out = std::stof(text, &used);
      if (used != text.size() || !(out >= 0.0f && out <= 1.0f)) return false;
    } catch (const std::exception&) {
      // std::stof throws for text that does not start with a number, the empty string included,
      // and for values too large for a float, such as "1e99".
      return false;
    }
  }
  return true;
}

// What the generate options are parsed into. Seed, cars, chain, free, spare and attempts go
// straight into `options`; difficulty and the lot's shape wait here as plain values until
// generateFile converts them.
struct GenerateArgs {
  GenerateOptions options;
  std::string difficulty = "medium";
  std::string rows;
  int columns = 0;
  bool noNorth = false, noSouth = false, noSides = false, noTurns = false;
  std::string out;
};

// Takes the arguments by non-const reference because the parsed difficulty and the layout are
// stored back into `a.options`. Bad values return 2 before the harness is made; a failed
// generation or write returns 1.
int generateFile(GenerateArgs& a, std::ostream& out, std::ostream& err) {
  if (!parseDifficulty(a.difficulty, a.options.difficulty)) {
    err << "--difficulty: expected easy, medium, hard, expert or a number from 0 to 1, not '" << a.difficulty << "'\n";
    return 2;
  }
  // `options.layout` is set when at least one lot option was given; otherwise it is left untouched
  // for generateLevel.
  if (!a.rows.empty() || a.columns > 0 || a.noNorth || a.noSouth || a.noSides || a.noTurns) {
    LotLayout layout;
    if (!a.rows.empty() && !layout.setRows(a.rows)) {
      err << "--rows: expected up to " << kMaxRows << " letters B (bays) and A (aisle), north first, not '" << a.rows << "'\n";
      return 2;
    }
    // A fresh LotLayout has no rows, so giving just --columns or a --no flag needs this pattern:
    // five rows of bays and two aisles.
    if (a.rows.empty()) layout.setRows("BBABBAB");
    // 0 means the option was not given, as the command line accepts 1 and up; the layout then
    // keeps its own default of 8.
    if (a.columns > 0) layout.columns = a.columns;
    layout.northExit = !a.noNorth;
    layout.southExit = !a.noSouth;
    layout.sideExits = !a.noSides;
    layout.turns = !a.noTurns;
    a.options.layout = layout;
  }
  engine::Harness harness = makePlayHarness();
  GeneratedLevel g;
  try {
    g = generateLevel(a.options, harness);
  } catch (const GenerateError& e) {
    err << "generate: " << e.what() << "\n";
    return 1;
  }
  const std::string text = levelToText(g.level, g.comment);
  // Without --out the level text takes `out` for itself and the report below moves to `err`, so
  // redirected output is a level file and nothing else.
  if (a.out.empty()) {
    out << text;
  } else {
    if (!writeLevelFile(a.out, g.level, g.comment)) {
      err << a.out << ": cannot write the level file\n";
      return 1;
    }
    out << a.out << ": written\n";
  }
  (a.out.empty() ? err : out) << describeReport(g.report);
  return 0;
}

struct RenderArgs {
  std::string file;
  std::string png;
  bool order = false;
  // At 40 the picture's 18 by 28 units of ground come to 720 by 1120 pixels.
  float scale = 40;
};

int renderFile(const RenderArgs& a, std::ostream& out, std::ostream& err) {
  try {
    CheckedLevel level = checkLevelFile(a.file);
    RenderOptions o;
    o.scale = a.scale;
    // Keeps what follows the last slash, so "levels/a.json" is titled "a.json"; a path without a
    // slash is used whole.
    std::string name = a.file.substr(a.file.find_last_of('/') == std::string::npos ? 0 : a.file.find_last_of('/') + 1);
    o.title = name + "  " + std::to_string(level.level.cars.size()) + " CARS  " + std::to_string(level.level.moves) + " MOVES";
    if (a.order) {
      // The order comes from the blocking graph alone; nothing is played. orderCars gives indexes
      // into `cars`, and the renderer wants ids, hence the lookup.
      const lot::BlockingOrder order = lot::orderCars(lot::buildBlockingGraph(level.level, level.sweeps));
      for (int c : order.order) o.order.push_back(level.level.cars[static_cast<size_t>(c)].id);
    }
    if (!renderLevel(level, o).writePng(a.png)) {
      err << a.png << ": cannot write the picture\n";
      return 1;
    }
    out << a.png << ": written\n";
    return 0;
  } catch (const LevelFileError& e) {
    err << e.what() << "\n";
    return 1;
  }
}

struct SheetArgs {
  std::string png;
  int columns = 8;
  float scale = 14;
};

// Every file's render, numbered by its place in the list, on one picture.
int sheetFiles(const std::vector<std::string>& files, const SheetArgs& a, std::ostream& out, std::ostream& err) {
  std::vector<Raster> pictures;
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      CheckedLevel level = checkLevelFile(files[i]);
      RenderOptions o;
      // One scale for all pictures keeps them the same size, which contactSheet needs.
      o.scale = a.scale;
      o.title = std::to_string(i + 1) + "  " + std::to_string(level.level.cars.size()) + " CARS";
      pictures.push_back(renderLevel(level, o));
    } catch (const LevelFileError& e) {
      err << e.what() << "\n";
      // Unlike validate, a bad file ends the command before a sheet is drawn, so the numbers on a
      // finished sheet match the places in the list, counted from 1.
      return 1;
    }
  }
  if (!contactSheet(pictures, a.columns).writePng(a.png)) {
    err << a.png << ": cannot write the picture\n";
    return 1;
  }
  out << a.png << ": written (" << pictures.size() << " levels)\n";
  return 0;
}

struct FunnelArgs {
  std::string dataDir;
  std::string clickhouse;
  std::string png;
};

int funnelReport(const FunnelArgs& a, std::ostream& out, std::ostream& err) {
  // The parser refuses both sources together but not the lack of both, so that case is caught here
  // and returns 2 as a bad command line.
  if (a.dataDir.empty() && a.clickhouse.empty()) {
    err << "vexlot-levels funnel: give --data-dir DIR or --clickhouse URL\n";
    return 2;
  }
  const std::vector<LevelFunnel> f =
      foldFunnel(a.clickhouse.empty() ? storeCounts(a.dataDir + "/analytics.db") : clickHouseCounts(a.clickhouse));
  // Printed before the chart is drawn, so the figures are shown even when the PNG cannot be
  // written.
  printFunnel(f, out);
  if (!a.png.empty() && !drawFunnel(f, a.png)) {
    err << "vexlot-levels funnel: cannot write " << a.png << "\n";
    return 1;
  }
  return 0;
}

struct ReportArgs {
  std::string dataDir;
  std::string clickhouse;
  std::string out;
};

int writeReport(const ReportArgs& a, std::ostream& out, std::ostream& err) {
  if (a.dataDir.empty() && a.clickhouse.empty()) {
    err << "vexlot-levels report: give --data-dir DIR or --clickhouse URL\n";
    return 2;
  }
  // The data is read and the report built before the output file is opened and truncated, so an
  // exception from either leaves an earlier page in place.
  const StudioData data = a.clickhouse.empty() ? storeData(a.dataDir + "/analytics.db") : clickHouseData(a.clickhouse);
  const StudioReport report = buildReport(data);
  std::ofstream file(a.out, std::ios::binary | std::ios::trunc);
  file << reportHtml(report, a.clickhouse.empty() ? "the store in " + a.dataDir : "ClickHouse at " + a.clickhouse);
  // Closing flushes what is still buffered, so the one test after it covers a failed open, a
  // failed write and a failed flush.
  file.close();
  if (!file) {
    err << "vexlot-levels report: cannot write " << a.out << "\n";
    return 1;
  }
  out << a.out << ": " << report.installs << " players, " << report.levels.size() << " levels\n";
  return 0;
}

}  // namespace

int runLevelTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App cli{"vexlot-levels: check, solve, generate and draw Vexlot level files"};
  cli.require_subcommand(1);
  // Shared by validate, solve, fit and sheet. One subcommand is accepted per run, so a single list
  // is filled by one of them.
  std::vector<std::string> files;
  bool modelOnly = false;
  auto* validate = cli.add_subcommand("validate", "Check level files: format, geometry, every path out through a gate");
  validate->add_option("files", files, "Level files")->required();
  bool report = false;
  validate->add_flag("--report", report, "Also give the narrowest car's tap width on a 390 px wide phone, as the level scene frames the lot");
  auto* solve = cli.add_subcommand("solve", "Prove level files solvable within their budgets, playing them with the real game");
  solve->add_option("files", files, "Level files")->required();
  solve->add_flag("--model-only", modelOnly, "Use the blocking model alone; do not play the order");

  GenerateArgs gen;
  auto* generate = cli.add_subcommand("generate", "Make a new level that solve proves, from a seed");
  generate->add_option("--seed", gen.options.seed, "Random seed; the same options give the same level")->required();
  generate->add_option("--cars", gen.options.cars, "Number of cars")->required()->check(CLI::Range(1, 60));
  generate->add_option("--difficulty", gen.difficulty, "easy, medium, hard, expert or 0..1 (sets the targets not given)");
  generate->add_option("--chain", gen.options.chain, "Target: cars on the longest blocking chain")->check(CLI::Range(1, 60));
  generate->add_option("--free", gen.options.free, "Target: cars free at the start")->check(CLI::Range(1, 60));
  generate->add_option("--spare", gen.options.spare, "Spare moves in the budget")->check(CLI::Range(0, 1000));
  generate->add_option("--rows", gen.rows, "Lot rows, north first: B a row of bays, A an aisle (e.g. BBABBAB)");
  generate->add_option("--columns", gen.columns, "Bays per row")->check(CLI::Range(1, kMaxColumns));
  generate->add_flag("--no-north", gen.noNorth, "No gate at the north end");
  generate->add_flag("--no-south", gen.noSouth, "No gate at the south end");
  generate->add_flag("--no-sides", gen.noSides, "No gates at the ends of the aisles");
  generate->add_flag("--no-turns", gen.noTurns, "Bay cars drive straight out only (no shared roads)");
  generate->add_option("--attempts", gen.options.attempts, "Builds tried")->check(CLI::Range(1, 100000));
  generate->add_option("--out", gen.out, "Level file to write (default: standard output)");

  auto* fit = cli.add_subcommand("fit", "Move and cut each level's gates to its lot's own size, rewriting the files");
  fit->add_option("files", files, "Level files")->required();

  RenderArgs ren;
  auto* render = cli.add_subcommand("render", "Draw a level from above into a PNG picture");
  render->add_option("file", ren.file, "Level file")->required();
  render->add_option("--out", ren.png, "PNG file to write")->required();
  render->add_flag("--order", ren.order, "Number the cars in the model's tap order");
  render->add_option("--scale", ren.scale, "Pixels per world unit")->check(CLI::Range(4.0f, 200.0f));

  SheetArgs sh;
  auto* sheet = cli.add_subcommand("sheet", "Draw several levels side by side into one PNG contact sheet");
  sheet->add_option("files", files, "Level files, in the order to show them")->required();
  sheet->add_option("--out", sh.png, "PNG file to write")->required();
  sheet->add_option("--columns", sh.columns, "Levels to a row")->check(CLI::Range(1, 40));
  sheet->add_option("--scale", sh.scale, "Pixels per world unit")->check(CLI::Range(4.0f, 60.0f));

  FunnelArgs fun;
  auto* funnel = cli.add_subcommand("funnel", "Per level: starts, completions, failures and the completion rate, from analytics");
  auto* from = funnel->add_option("--data-dir", fun.dataDir, "The game's data folder (its analytics.db)");
  funnel->add_option("--clickhouse", fun.clickhouse, "ClickHouse's HTTP address: the funnel over every uploaded run")->excludes(from);
  funnel->add_option("--png", fun.png, "Also draw the funnel as a bar chart into this PNG file");

  FleetOptions fl;
  auto* fleet = cli.add_subcommand("fleet", "Simulated players: the real game, headless, over simulated days, uploading into ClickHouse");
  fleet->add_option("--players", fl.players, "Number of players")->check(CLI::Range(1, 100000));
  fleet->add_option("--days", fl.days, "Days played after the install day")->check(CLI::Range(0, 365));
  fleet->add_option("--clickhouse", fl.clickhouse, "ClickHouse's HTTP address (repeat for more nodes; players use them in turn)")->required();
  fleet->add_option("--seed", fl.seed, "Random seed of the players");
  fleet->add_option("--dir", fl.dir, "Folder for the players' data folders (default: a new temporary folder)");
  fleet->add_option("--game", fl.game, "The game's program (default: vexlot beside this tool)");
  fleet->add_option("--levels", fl.levelsPerSession, "Most levels a player plays in one session")->check(CLI::Range(1, 40));
  fleet->add_option("--jobs", fl.jobs, "Players at a time (default: the cores)")->check(CLI::Range(1, 1024));
  fleet->add_option("--after-day", fl.afterDay, "Shell command run after each day (VEXLOT_FLEET_DAY is the day)");

  ReportArgs rep;
  auto* reportCmd = cli.add_subcommand("report", "The designer's page: players by level, retention, ads, as HTML with SVG charts");
  auto* repFrom = reportCmd->add_option("--data-dir", rep.dataDir, "One game's data folder (its analytics.db)");
  reportCmd->add_option("--clickhouse", rep.clickhouse, "ClickHouse's HTTP address: over every install")->excludes(repFrom);
  reportCmd->add_option("--out", rep.out, "The HTML file to write")->required();

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // cli.exit prints the help or the error. Asking for help also arrives as a ParseError, with
    // code 0, and stays 0; the library's other codes are folded into 2.
    const int code = cli.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }
  try {
    // A subcommand tests true when it was the one parsed. The handler below turns exceptions the
    // functions let through, such as a failed read of the analytics, into status 1.
    if (*validate) return validateFiles(files, report, out, err);
    if (*solve) return solveFiles(files, !modelOnly, out, err);
    if (*generate) return generateFile(gen, out, err);
    if (*fit) return fitFiles(files, out, err);
    if (*sheet) return sheetFiles(files, sh, out, err);
    if (*render) return renderFile(ren, out, err);
    if (*funnel) return funnelReport(fun, out, err);
    if (*reportCmd) return writeReport(rep, out, err);
    // A fleet run passes when its count of mismatches is zero.
    if (*fleet) return runFleet(fl, out, err).mismatched == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    err << "vexlot-levels: " << e.what() << "\n";
    return 1;
  }
  return 2;
}

}  // namespace levels

// vexlot-levels funnel over the store a run of autoplay with mistakes leaves, and the way it reads
// event names.
#include <filesystem>
#include <sstream>

#include "app/levels/autoplay.h"
#include "app/levels/funnel.h"
#include "app/lib/analytics_setup.h"
#include "app/lib/startup.h"
#include "level_workbench.h"

namespace levelstest {
namespace {

TEST(Funnel, OnlyLevelReportsWithAPlainIndexCount) {
  levels::FunnelCounts counts;
  // Each near miss carries 9, so one that slipped through would show up as a wrong count or an
  // extra level. They cover a missing index, a letter, a leading zero, a sign, a trailing space
  // and a number too large for a 32-bit int.
  counts.events = {
      {"_Startlevel_0", 5},  {"_Completelevel_0", 4}, {"_Faillevel_0", 1}, {"_Startlevel_12", 2},
      {"_Faillevel_12", 2},  {"_Startlevel_", 9},     {"_Startlevel_x", 9}, {"_Startlevel_07", 9},
      {"_Startlevel_-1", 9}, {"_Startlevel_3 ", 9},   {"_MenuPlay_btn", 9}, {"_Selectlevel_4", 9},
      {"_Startlevel_99999999999", 9}, {"_Hintlevel_0", 9},
  };
  // Hints come from the studio's rows only; an event of that name is no report.
  counts.hints = {{0, 3}, {-1, 9}, {int64_t{1} << 40, 9}};
  const std::vector<levels::LevelFunnel> f = levels::foldFunnel(counts);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].index, 0);
  EXPECT_EQ(f[0].starts, 5);
  EXPECT_EQ(f[0].completions, 4);
  EXPECT_EQ(f[0].failures, 1);
  EXPECT_EQ(f[0].hints, 3);
  EXPECT_DOUBLE_EQ(f[0].completionRate(), 0.8);
  EXPECT_EQ(f[1].index, 12);
  EXPECT_EQ(f[1].hints, 0);
  EXPECT_EQ(f[1].completionRate(), 0.0);
  // Level 12 failed 2 of 2 starts and level 0 failed 1 of 5, so 12 comes first. With fewer than
  // three levels, the list is just shorter.
  EXPECT_EQ(levels::hardestLevels(f), (std::vector<int>{12, 0}));
  std::ostringstream text;
  // The table numbers levels from one: index 0 prints as 1 and index 12 as 13.
  levels::printFunnel(f, text);
  EXPECT_EQ(text.str(),
            "level   starts  completed   failed  completion    hints\n"
            "    1        5          4        1       80.0%        3\n"
            "   13        2          0        2        0.0%        0\n");
}

TEST(Funnel, TheChartDrawsTheHintsOfEachLevel) {
  std::vector<levels::LevelFunnel> f = {{0, 8, 6, 2, 0}, {1, 8, 4, 4, 0}};
  const levels::Raster none = levels::funnelChart(f);
  // Both charts come from the same counts apart from this one, so a differing pixel can only come
  // from the hints.
  f[1].hints = 5;
  const levels::Raster some = levels::funnelChart(f);
  ASSERT_EQ(some.width(), none.width());
  ASSERT_EQ(some.height(), none.height());
  // The hint bar is the only change, and it stands in the second level's half of the plot.
  int changed = 0, leftHalf = 0;
  for (int y = 0; y < some.height(); ++y)
    for (int x = 0; x < some.width(); ++x) {
      const levels::Rgb a = some.at(x, y), b = none.at(x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      ++changed;
      leftHalf += x < some.width() / 2;
    }
  EXPECT_GT(changed, 100);
  EXPECT_EQ(leftHalf, 0);
}

TEST(Funnel, HardestAreTheThreeHighestFailureSharesAndTies) {
  std::vector<levels::LevelFunnel> f;
  const int64_t fails[] = {0, 1, 3, 2, 3, 1};
  // The failure shares are 0, 0.25, 0.75, 0.5, 0.75 and 0.25. Levels 2 and 4 tie and stay in index
  // order, then 3 follows.
  for (int i = 0; i < 6; ++i) f.push_back({i, 4, 4 - fails[i], fails[i]});
  EXPECT_EQ(levels::hardestLevels(f), (std::vector<int>{2, 4, 3}));
  // Level 1 now fails 2 of 4, the same 0.5 as level 3 in third place, so the list grows to four
  // instead of cutting a tie.
  f[1].failures = 2;
  f[1].completions = 2;
  EXPECT_EQ(levels::hardestLevels(f), (std::vector<int>{2, 4, 1, 3}));
}

class FunnelRun : public LevelWorkbench {};

TEST_F(FunnelRun, AutoplayWithMistakesLeavesAFunnelOfItsAttempts) {
  app::registerAllTypes();
  engine::Harness& h = harness();
  std::ostringstream play;
  {
    // The inner block destroys the session before the tool opens the store in the same folder.
    app::AnalyticsSession analytics({h.dataDir(), "", ""}, h.console());
    levels::AutoplayOptions o;
    o.first = 19;
    o.count = 2;
    o.mistakes = 0.6;
    // A fixed seed repeats the same mistakes; the test needs at least one lost attempt, or starts
    // would merely equal completions.
    o.seed = 7;
    ASSERT_EQ(levels::runAutoplay(h, play, o), 0) << play.str();
  }
  const std::string png = path("funnel.png");
  ToolRun run = tool({"funnel", "--data-dir", h.dataDir(), "--png", png});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int level : {20, 21}) {
    // File names count from zero, so level 20 is level_019.json. The single padding zero suits
    // two-digit indices only.
    const std::string file = "level_0" + std::to_string(level - 1) + ".json";
    const size_t attempts = countLines(play.str(), file);
    char expected[64];
    // The widths match the table's first three columns: level, starts, and one completion however
    // many attempts it took.
    std::snprintf(expected, sizeof expected, "%5d %8zu %10d", level, attempts, 1);
    EXPECT_EQ(countLines(run.out, expected), 1u) << expected << "\n" << run.out << play.str();
  }
  EXPECT_GT(countLines(play.str(), "NOT WON with 0 of"), 0u) << "the seed gives no failure: " << play.str();
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  // A folder without a store is a failed run, status 1, and reading must not create one; leaving
  // out the folder is a bad command line, status 2.
  ToolRun none = tool({"funnel", "--data-dir", path("nowhere")});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("nowhere"), std::string::npos) << none.err;
  EXPECT_FALSE(std::filesystem::exists(path("nowhere/analytics.db"))) << "the tool made a store";
  EXPECT_EQ(tool({"funnel"}).status, 2);
}

}  // namespace
}  // namespace levelstest

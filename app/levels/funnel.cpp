/*
 * Turns counts of analytics events and hints into one record per level and shows them as a text
 * table or a bar chart. The counts come from a local SQLite store, or from ClickHouse with the
 * query built here, and both arrive as the same structure for foldFunnel to merge by level index.
 * One table of name prefixes drives both queries' filters and the fold, so the three stay in step.
 * The table and the chart read the folded list, and the chart also asks hardestLevels which levels
 * to highlight.
 */
#include "app/levels/funnel.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace levels {

namespace {

// Ties a name prefix to the field it adds to, so the fold needs no branch for each kind of report.
struct Report {
  const char* prefix;
  int64_t LevelFunnel::*count;
};
constexpr Report kReports[] = {
    {"_Startlevel_", &LevelFunnel::starts},
    {"_Completelevel_", &LevelFunnel::completions},
    {"_Faillevel_", &LevelFunnel::failures},
};

// The WHERE clause that keeps the level reports, `match(prefix)` giving one condition.
template <class Match>
std::string reportFilter(Match match) {
  // The conditions are joined by OR without outer parentheses, so a caller that adds an AND has to
  // put them around the result.
  std::string out;
  for (const Report& r : kReports) out += (out.empty() ? "" : " OR ") + match(std::string(r.prefix));
  return out;
}

}  // namespace

std::vector<LevelFunnel> foldFunnel(const FunnelCounts& counts) {
  // The map keeps levels in index order and creates one at its first count, so a level with hints
  // but no events still gets a row.
  std::map<int, LevelFunnel> levels;
  for (const auto& [index, n] : counts.hints) {
    // Checked while the index is still 64 bits wide; narrowing first could turn a huge index into
    // some other level's.
    if (index < 0 || index > std::numeric_limits<int>::max()) continue;
    LevelFunnel& f = levels[static_cast<int>(index)];
    f.index = static_cast<int>(index);
    f.hints += n;
  }
  for (const auto& [name, n] : counts.events) {
    for (const Report& r : kReports) {
      std::string_view p(r.prefix);
      // A bare prefix is refused as well, so at least one character follows it and reading *first
      // below is valid.
      if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0) continue;
      const char* first = name.data() + p.size();
      const char* last = name.data() + name.size();
      int index = -1;
      auto [end, ec] = std::from_chars(first, last, index);
      // "_Startlevel_12" gives 12. "_Startlevel_12a" leaves text over, "_Startlevel_-1" is
      // negative, and a number too large for int sets ec. "_Startlevel_07" is refused for its
      // leading zero, as it would otherwise be added to level 7. The loop can stop here because no
      // other prefix matches the same name.
      if (ec != std::errc() || end != last || index < 0 || (*first == '0' && last - first > 1)) break;
      LevelFunnel& f = levels[index];
      f.index = index;
      f.*r.count += n;
      break;
    }
  }
  std::vector<LevelFunnel> out;
  for (auto& [i, f] : levels) out.push_back(f);
  return out;
}

FunnelCounts storeCounts(const std::string& storePath) {
  sqlite3* db = nullptr;
  // Read-only and without following a link: the tool never changes or creates a player's store.
  int rc = sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
  // The reason arrives as a std::string, so SQLite's message is copied before closing the
  // connection that owns it. A failed open can still leave a handle to close, and closing a null
  // one does nothing.
  auto fail = [&](const std::string& why) {
    std::string message = "cannot read " + storePath + ": " + why;
    sqlite3_close_v2(db);
    throw std::runtime_error(message);
  };
  if (rc != SQLITE_OK) fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Views and triggers stored in the file may then not call SQL functions unless those are marked
  // as innocuous.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // If another process holds a lock on the store, wait up to 5 s instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  // Rows are unique by (run_id, seq), so a plain count is a count of distinct events.
  // '_' is a LIKE wildcard: escaped, so only the prefixes themselves match.
  const std::string sql = "SELECT name, count(*) FROM events WHERE " + reportFilter([](const std::string& prefix) {
                            std::string like;
                            // "_Startlevel_" becomes "\_Startlevel\_". LIKE ignores the case of
                            // ASCII letters by default, so foldFunnel's exact comparison still has
                            // the last word on a name.
                            for (char c : prefix) like += c == '_' ? std::string("\\_") : std::string(1, c);
                            return "name LIKE '" + like + "%' ESCAPE '\\'";
                          }) + " GROUP BY name";
  FunnelCounts counts;
  // Each row of the query's answer: its first column (as text, or as an integer) and its count.
  auto each = [&](const std::string& query, auto&& add) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) add(stmt);
    // Copied now, because finalizing the statement can change the connection's message. The
    // statement is released before fail throws.
    const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (!error.empty()) fail(error);
  };
  each(sql, [&](sqlite3_stmt* stmt) {
    // SQLite's pointer is good only until the next step; the map's key makes its own copy. A null
    // name is skipped.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (text) counts.events[text] += sqlite3_column_int64(stmt, 1);
  });
  bool studioRows = false;
  // Asked first because a query that names a missing table fails when it is prepared, which would
  // make a store without studio rows unreadable.
  each("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'studio_rows'", [&](sqlite3_stmt*) { studioRows = true; });
  if (studioRows)
    each("SELECT json_extract(fields, '$.level') AS level, count(*) FROM studio_rows WHERE table_name = 'hints' AND json_valid(fields) "
         "AND typeof(json_extract(fields, '$.level')) = 'integer' GROUP BY level",
         [&](sqlite3_stmt* stmt) { counts.hints[sqlite3_column_int64(stmt, 0)] += sqlite3_column_int64(stmt, 1); });
  sqlite3_close_v2(db);
  return counts;
}

std::string funnelQuery() {
  // Both halves give text, text and a number, since the parts of a UNION ALL need matching
  // columns; hence toString on the level. The first column tells the reader which kind of row it
  // has. clickHouseCounts splits on the tabs, so the column order here and its parsing must change
  // together.
  return "SELECT 'event', name, uniqExact(run_id, seq) FROM vexlot.events WHERE " +
         reportFilter([](const std::string& prefix) { return "startsWith(name, '" + prefix + "')"; }) +
         " GROUP BY name UNION ALL SELECT 'hints', toString(level), uniqExact(run_id, seq) FROM vexlot.hints GROUP BY level"
         " FORMAT TabSeparated";
}

void printFunnel(const std::vector<LevelFunnel>& funnel, std::ostream& out) {
  out << "level   starts  completed   failed  completion    hints\n";
  char line[128];
  for (const LevelFunnel& f : funnel) {
    std::snprintf(line, sizeof line, "%5d %8lld %10lld %8lld %10.1f%% %8lld\n", f.index + 1, static_cast<long long>(f.starts),
                  static_cast<long long>(f.completions), static_cast<long long>(f.failures), 100.0 * f.completionRate(),
                  static_cast<long long>(f.hints));
    out << line;
  }
}

std::vector<int> hardestLevels(const std::vector<LevelFunnel>& funnel) {
  std::vector<const LevelFunnel*> failing;
  for (const LevelFunnel& f : funnel)
    if (f.failures > 0) failing.push_back(&f);
  auto share = [](const LevelFunnel* f) {
    // Starts that never finished are left out: 6 completions and 4 failures give 0.4, however many
    // starts there were.
    return static_cast<double>(f->failures) / static_cast<double>(std::max<int64_t>(1, f->completions + f->failures));
  };
  // Stable, so levels with equal shares keep the order of the funnel.
  std::stable_sort(failing.begin(), failing.end(), [&](auto* a, auto* b) { return share(a) > share(b); });
  // The three highest shares, and every level tied with the third.
  std::vector<int> out;
  // Shares of 0.5, 0.4, 0.3, 0.3 and 0.1 give four levels. The test i < 3 comes first, so
  // failing[2] is read only when it exists.
  for (size_t i = 0; i < failing.size() && (i < 3 || share(failing[i]) >= share(failing[2])); ++i) out.push_back(failing[i]->index);
  return out;
}

Raster funnelChart(const std::vector<LevelFunnel>& funnel) {
  const Rgb kBackground = rgbOf("#f4f2ee");
  const Rgb kInk = rgbOf("#2a2d34");
  const Rgb kGrid = rgbOf("#d9d5cc");
  const Rgb kStarts = rgbOf("#9aa3b5");
  const Rgb kCompleted = rgbOf("#35a35f");
  const Rgb kFailed = rgbOf("#e0533d");
  const Rgb kHints = rgbOf("#e8a33d");
  const Rgb kHighlight = rgbOf("#ffe1d9");

  // An empty funnel still gets the width of one level.
  const int levels = std::max<int>(1, static_cast<int>(funnel.size()));
  const int bars = 4;
  const int group = bars * 10 + 14;  // the bars and a gap
  const int left = 90, right = 30, top = 90, bottom = 80, plotH = 420;
  const int width = left + right + levels * group;
  const int height = top + plotH + bottom;
  Raster img(width, height, kBackground);

  // Starts at 1 so that a funnel of zeros still has a scale to divide by.
  int64_t most = 1;
  for (const LevelFunnel& f : funnel) most = std::max({most, f.starts, f.completions, f.failures, f.hints});
  // A round scale: 1, 2 or 5 times a power of ten per grid line, four or five lines.
  int64_t step = 1;
  // The leading digit picks the next step: 1 to 2, 2 to 5, 5 to 10. For a highest count of 37 the
  // step goes 1, 2, 5, 10 and stops, as 37 / 10 is 3.
  while (most / step > 5) {
    int64_t lead = step;
    while (lead >= 10) lead /= 10;
    step = lead == 2 ? step / 2 * 5 : step * 2;
  }
  // Rounded up to a whole number of steps, 40 in that example, so the tallest bar fits and the
  // last grid line falls on the top.
  const int64_t scaleTop = ((most + step - 1) / step) * step;
  // Pixel rows grow downwards: 0 lies at 510 and scaleTop at 90. With a top of 40, a count of 10
  // lies at 510 - 105 = 405.
  auto y = [&](int64_t v) { return static_cast<float>(top + plotH) - static_cast<float>(plotH) * static_cast<float>(v) / static_cast<float>(scaleTop); };
  auto rect = [&](float x0, float y0, float x1, float y1, Rgb c) { img.fillConvex({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c); };

  // The highlights are painted first, so that the grid and the bars lie over them.
  const std::vector<int> hardest = hardestLevels(funnel);
  for (size_t i = 0; i < funnel.size(); ++i) {
    if (std::find(hardest.begin(), hardest.end(), funnel[i].index) == hardest.end()) continue;
    const float x = static_cast<float>(left + static_cast<int>(i) * group);
    // From 4 pixels before the first bar to 4 past the last: the four bars take 40 pixels and x +
    // group - 10 is x + 44.
    rect(x - 4, static_cast<float>(top - 24), x + group - 10, static_cast<float>(top + plotH), kHighlight);
    const float mid = x + (group - 14) / 2.0f;  // a marker pointing down at the level
    img.fillConvex({{mid - 8, static_cast<float>(top - 20)}, {mid + 8, static_cast<float>(top - 20)}, {mid, static_cast<float>(top - 6)}}, kFailed);
  }
  for (int64_t v = 0; v <= scaleTop; v += step) {
    rect(static_cast<float>(left - 6), y(v), static_cast<float>(width - right), y(v) + 1, kGrid);
    std::string label = std::to_string(v);
    // Half the label's width is taken off so that short and long numbers end at the same distance
    // from the axis.
    img.drawText(label, {static_cast<float>(left - 14 - Raster::textWidth(label, 2) / 2), y(v)}, 2, kInk);
  }
  for (size_t i = 0; i < funnel.size(); ++i) {
    const LevelFunnel& f = funnel[i];
    // Bars are placed by position in the list, not by level index, so a level without data leaves
    // no empty slot.
    const float x = static_cast<float>(left + static_cast<int>(i) * group);
    const float base = static_cast<float>(top + plotH);
    rect(x, y(f.starts), x + 10, base, kStarts);
    rect(x + 10, y(f.completions), x + 20, base, kCompleted);
    rect(x + 20, y(f.failures), x + 30, base, kFailed);
    rect(x + 30, y(f.hints), x + 40, base, kHints);
    // Above 40 levels only every fifth one is numbered, to keep the numbers apart.
    if (funnel.size() <= 40 || i % 5 == 0)
      img.drawText(std::to_string(f.index + 1), {x + bars * 5.0f, base + 18}, 2, kInk);
  }
  // Drawn after the bars, so the axis covers their lower edge.
  rect(static_cast<float>(left - 6), static_cast<float>(top + plotH), static_cast<float>(width - right), static_cast<float>(top + plotH + 2), kInk);

  img.drawText("LEVEL FUNNEL", {static_cast<float>(width) / 2, 24}, 3, kInk);
  const float legendY = 56;
  float lx = static_cast<float>(left);
  for (auto [label, colour] : {std::pair<const char*, Rgb>{"STARTED", kStarts}, {"COMPLETED", kCompleted}, {"FAILED", kFailed}, {"HINTS", kHints}}) {
    rect(lx, legendY - 7, lx + 14, legendY + 7, colour);
    img.drawText(label, {lx + 22 + Raster::textWidth(label, 2) / 2.0f, legendY}, 2, kInk);
    // Moves on by the text's width plus 40: 22 for the colour square and its gap, 18 before the
    // next entry.
    lx += 40 + static_cast<float>(Raster::textWidth(label, 2));
  }
  img.drawText("LEVEL", {static_cast<float>(width) / 2, static_cast<float>(height - 24)}, 2, kInk);
  return img;
}

bool drawFunnel(const std::vector<LevelFunnel>& funnel, const std::string& pngPath) { return funnelChart(funnel).writePng(pngPath); }

}  // namespace levels

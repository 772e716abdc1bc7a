/*
 * Folds event, hint and ad revenue rows into figures per level and per install, then prints them
 * as one HTML page. buildReport sorts the events first, because counting the starts before a
 * completion depends on their order; it then gathers levels, days and runs for each install and
 * sums these into the report. reportHtml reads only the finished report and computes little more
 * than ratios for display. Its tables and charts go through two helpers that escape names, labels
 * and cells, so callers pass them plain text.
 */
#include "app/levels/report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <sstream>

namespace levels {

namespace {

// Dividing a time by this gives a whole day number, so times 86399999 and 86400000 fall on
// different days though one millisecond apart.
constexpr int64_t kDayMs = 86400000;

// The level index after `prefix` in `name`, or -1.
int levelOf(const std::string& name, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  // A name equal to the bare prefix is refused here, which also makes name[n] below a real
  // character.
  if (name.compare(0, n, prefix) != 0 || name.size() == n) return -1;
  int index = -1;
  auto [end, ec] = std::from_chars(name.data() + n, name.data() + name.size(), index);
  // The rest of the name must be one plain number: after the prefix, "12" gives 12 and "0" gives
  // 0, while "12a", "-1", "012" and a number too big for int give -1. Refusing leading zeros
  // leaves one spelling per level.
  if (ec != std::errc() || end != name.data() + name.size() || index < 0 || (name[n] == '0' && name.size() > n + 1)) return -1;
  return index;
}

// Takes a copy because it sorts. {1, 2, 10} gives 2, {1, 2, 4, 10} gives 3, and an empty list
// gives 0.
double median(std::vector<int64_t> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 ? static_cast<double>(v[mid]) : (static_cast<double>(v[mid - 1]) + static_cast<double>(v[mid])) / 2.0;
}

// One install's history on one level. startsToComplete follows starts until the level is completed
// and then stays, so it means something only when completed is set.
struct InstallLevel {
  int64_t starts = 0, startsToComplete = 0;
  bool completed = false, failed = false;
};

// Works character by character, so the ampersands it adds are not escaped again. Single quotes
// pass unchanged, so attributes holding this text need double quotes.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string fmt(double v, int decimals = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Shows millionths as whole units with four decimals: 1234567 micros in USD reads "1.2346 USD".
std::string money(int64_t micros, const std::string& currency) { return fmt(static_cast<double>(micros) / 1e6, 4) + " " + currency; }

// values[g] belongs to the chart's label g. The colour goes into the SVG unescaped, so it must be
// a plain colour literal.
struct Series {
  std::string name;
  std::string colour;
  std::vector<double> values;
};

// A grouped bar chart, one group per label; marked groups get a shaded band.
std::string barChart(const std::vector<std::string>& labels, const std::vector<Series>& series, const std::vector<bool>& marked = {}) {
  const double w = 760, h = 220, left = 48, bottom = 28, top = 10;
  double maxV = 0;
  for (const Series& s : series)
    for (double v : s.values) maxV = std::max(maxV, v);
  // With no data or only zeros, the scale would divide by zero below.
  if (maxV <= 0) maxV = 1;
  // The plot is 760 - 48 - 8 = 704 wide. Twenty labels get 35.2 each, and four series then get
  // bars of (35.2 - 2) / 4 = 8.3.
  const double groupW = (w - left - 8) / std::max<size_t>(1, labels.size());
  const double barW = std::max(1.0, (groupW - 2) / static_cast<double>(std::max<size_t>(1, series.size())));
  std::ostringstream o;
  o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w << " " << h
    << "\" role=\"img\">";
  // The bands are written first because SVG paints in document order, and later they would hide
  // the bars.
  for (size_t g = 0; g < labels.size(); ++g)
    if (g < marked.size() && marked[g])
      o << "<rect x=\"" << fmt(left + g * groupW, 1) << "\" y=\"" << top << "\" width=\"" << fmt(groupW, 1) << "\" height=\"" << h - bottom - top
        << "\" fill=\"#fde2e2\"/>";
  o << "<line x1=\"" << left << "\" y1=\"" << h - bottom << "\" x2=\"" << w << "\" y2=\"" << h - bottom << "\" stroke=\"#444\"/>";
  o << "<text x=\"" << left - 4 << "\" y=\"" << top + 10 << "\" font-size=\"10\" text-anchor=\"end\">" << fmt(maxV, maxV < 10 ? 2 : 0)
    << "</text><text x=\"" << left - 4 << "\" y=\"" << h - bottom << "\" font-size=\"10\" text-anchor=\"end\">0</text>";
  for (size_t g = 0; g < labels.size(); ++g) {
    for (size_t s = 0; s < series.size(); ++s) {
      // A series shorter than the labels is drawn as zero for the rest.
      const double v = g < series[s].values.size() ? series[s].values[g] : 0;
      // The tallest bar fills the plot's 182 units and the others are in proportion. As y grows
      // downwards, a bar's top is the baseline minus this height.
      const double bh = (h - bottom - top) * v / maxV;
      o << "<rect x=\"" << fmt(left + g * groupW + 1 + s * barW, 1) << "\" y=\"" << fmt(h - bottom - bh, 1) << "\" width=\"" << fmt(barW, 1)
        << "\" height=\"" << fmt(bh, 1) << "\" fill=\"" << series[s].colour << "\"><title>" << escape(series[s].name) << " "
        << escape(labels[g]) << ": " << fmt(v, v < 10 && v != static_cast<int64_t>(v) ? 2 : 0) << "</title></rect>";
    }
    // Beyond twenty labels only every fifth is written, starting with the first, so that they
    // don't run into each other.
    if (labels.size() <= 20 || g % 5 == 0)
      o << "<text x=\"" << fmt(left + g * groupW + groupW / 2, 1) << "\" y=\"" << h - bottom + 14 << "\" font-size=\"10\" text-anchor=\"middle\">"
        << escape(labels[g]) << "</text>";
  }
  double lx = left;
  for (const Series& s : series) {
    o << "<rect x=\"" << fmt(lx, 1) << "\" y=\"" << h - 10 << "\" width=\"10\" height=\"8\" fill=\"" << s.colour << "\"/><text x=\"" << fmt(lx + 14, 1)
      << "\" y=\"" << h - 2 << "\" font-size=\"10\">" << escape(s.name) << "</text>";
    // Nothing measures the text here, so the step to the next legend entry is estimated from the
    // name's length: "reached" takes 24 + 7 * 6.5 = 69.5.
    lx += 24 + 6.5 * static_cast<double>(s.name.size());
  }
  o << "</svg>";
  return o.str();
}

std::string table(const std::vector<std::string>& head, const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& marked = {}) {
  std::ostringstream o;
  o << "<table><tr>";
  for (const std::string& c : head) o << "<th>" << escape(c) << "</th>";
  o << "</tr>";
  for (size_t r = 0; r < rows.size(); ++r) {
    // The class name must match the tr.stop rule in reportHtml's style block. Rows beyond the end
    // of marked stay plain.
    o << "<tr" << (r < marked.size() && marked[r] ? " class=\"stop\"" : "") << ">";
    for (const std::string& c : rows[r]) o << "<td>" << escape(c) << "</td>";
    o << "</tr>";
  }
  o << "</table>";
  return o.str();
}

}  // namespace

StudioReport buildReport(const StudioData& data) {
  StudioReport rep;
  // Per install: its levels, its days, its runs.
  std::map<std::string, std::map<int, InstallLevel>> byInstall;
  std::map<std::string, std::set<int64_t>> days;
  std::map<std::string, std::set<std::string>> runs;
  std::map<int, int64_t> hints;
  // Events in the order they happened within each run.
  std::vector<const EventRow*> ordered;
  // Pointers avoid copying the rows. They stay valid because data is not changed while they are in
  // use.
  for (const EventRow& e : data.events) ordered.push_back(&e);
  std::sort(ordered.begin(), ordered.end(), [](const EventRow* a, const EventRow* b) {
    // Sorts by install, then time, with seq deciding equal times. The run is not compared, so all
    // runs of an install form one time line and attempts add up across them.
    return a->install != b->install ? a->install < b->install : a->timeMs != b->timeMs ? a->timeMs < b->timeMs : a->seq < b->seq;
  });
  int maxLevel = -1;
  for (const EventRow* e : ordered) {
    days[e->install].insert(e->timeMs / kDayMs);
    runs[e->install].insert(e->run);
    int i;
    // The prefixes are tried in turn. If none matches, i ends at -1 and leaves maxLevel alone, but
    // the event has still counted for its day and run above.
    if ((i = levelOf(e->name, "_Startlevel_")) >= 0) {
      InstallLevel& l = byInstall[e->install][i];
      ++l.starts;
      // Start, start, complete, start ends with starts = 3 and startsToComplete = 2: replaying a
      // finished level does not raise its attempts.
      if (!l.completed) l.startsToComplete = l.starts;
    } else if ((i = levelOf(e->name, "_Completelevel_")) >= 0) {
      byInstall[e->install][i].completed = true;
    } else if ((i = levelOf(e->name, "_Faillevel_")) >= 0) {
      byInstall[e->install][i].failed = true;
    }
    maxLevel = std::max(maxLevel, i);
  }
  for (const HintRow& h : data.hints) {
    ++hints[h.level];
    maxLevel = std::max(maxLevel, h.level);
  }
  std::set<std::string> currencies;
  std::map<int, std::pair<int64_t, int64_t>> adsByLevel;  // impressions, micros
  for (const RevenueRow& r : data.revenue) {
    ++rep.impressions;
    rep.revenueMicros += r.micros;
    currencies.insert(r.currency);
    // A negative level means the ad belongs to no level: it counts in the totals but in no level's
    // row, so the rows may add up to less than the total.
    if (r.level >= 0) {
      ++adsByLevel[r.level].first;
      adsByLevel[r.level].second += r.micros;
      maxLevel = std::max(maxLevel, r.level);
    }
    // An install known only from revenue rows still counts as an install, and its run as a
    // session.
    runs[r.install].insert(r.run);
  }
  rep.currency = currencies.empty() ? "" : currencies.size() == 1 ? *currencies.begin() : "mixed";
  rep.installs = static_cast<int64_t>(runs.size());
  // One entry for each level from 0 to the highest seen, so a level number is also its position.
  // If only level 4 occurs there are five entries, four of them zero; with no level at all the
  // list is empty.
  rep.levels.resize(static_cast<size_t>(maxLevel + 1));
  std::vector<std::vector<int64_t>> attempts(rep.levels.size());
  for (size_t i = 0; i < rep.levels.size(); ++i) rep.levels[i].index = static_cast<int>(i);
  for (const auto& [install, levels] : byInstall) {
    int furthest = -1;
    for (const auto& [i, l] : levels) {
      LevelReport& lr = rep.levels[static_cast<size_t>(i)];
      if (l.starts > 0) {
        ++lr.reached;
        furthest = std::max(furthest, i);
      }
      if (l.completed) {
        ++lr.completed;
        // A completion whose start was not recorded counts as one attempt instead of zero.
        attempts[static_cast<size_t>(i)].push_back(std::max<int64_t>(1, l.startsToComplete));
      }
      if (l.failed) ++lr.failed;
    }
    // An install counts as stopped on one level at most. After starting 0 to 3 and completing 0 to
    // 2 it stopped at 3; had it completed 3, it would count nowhere. The level was started, so it
    // is also in reached, which keeps the divisions below from dividing by zero.
    if (furthest >= 0 && !levels.at(furthest).completed) ++rep.levels[static_cast<size_t>(furthest)].stopped;
  }
  for (LevelReport& l : rep.levels) {
    l.medianAttempts = median(attempts[static_cast<size_t>(l.index)]);
    // Indexing the map gives zero for a level without hints; the ad figures below work the same
    // way.
    l.hints = hints[l.index];
    l.impressions = adsByLevel[l.index].first;
    l.revenueMicros = adsByLevel[l.index].second;
  }
  // Where players stop: the three highest shares of the installs that reached a level, and ties.
  std::vector<double> shares;
  for (const LevelReport& l : rep.levels)
    if (l.stopped > 0) shares.push_back(static_cast<double>(l.stopped) / static_cast<double>(l.reached));
  // Sorting through reverse iterators puts the largest share first.
  std::sort(shares.rbegin(), shares.rend());
  if (!shares.empty()) {
    // Shares of 0.5, 0.4, 0.3, 0.3 and 0.1 give a cut of 0.3 and mark four levels. With fewer than
    // three shares the smallest is the cut, so all of them are marked.
    const double cut = shares[std::min<size_t>(2, shares.size() - 1)];
    for (LevelReport& l : rep.levels)
      l.stopMarked = l.stopped > 0 && static_cast<double>(l.stopped) / static_cast<double>(l.reached) >= cut;
  }
  // Retention: a day counts for an install when it was active on it, counted from its first day;
  // only installs whose day d lies within the data's days are in that day's base.
  int64_t lastDay = 0;
  for (const auto& [install, d] : days) lastDay = std::max(lastDay, *d.rbegin());
  // Ends at the first d that no install can have reached. With first days 10 and 12 and last day
  // 13, both are in the base for d = 0 and 1, only the first for 2 and 3, and d = 4 ends the loop.
  // Without events it ends at once and retention stays empty.
  for (int64_t d = 0;; ++d) {
    int64_t base = 0, active = 0;
    for (const auto& [install, set] : days) {
      if (*set.begin() + d > lastDay) continue;
      ++base;
      if (set.count(*set.begin() + d)) ++active;
    }
    if (base == 0) break;
    rep.retention.push_back(static_cast<double>(active) / static_cast<double>(base));
  }
  int64_t sessions = 0;
  // A session is a distinct run id within an install, however many rows it has.
  for (const auto& [install, r] : runs) sessions += static_cast<int64_t>(r.size());
  if (rep.installs > 0) {
    rep.sessionsPerPlayer = static_cast<double>(sessions) / static_cast<double>(rep.installs);
    rep.revenuePerPlayerMicros = static_cast<double>(rep.revenueMicros) / static_cast<double>(rep.installs);
  }
  return rep;
}

std::string reportHtml(const StudioReport& r, const std::string& source) {
  std::vector<std::string> labels;
  std::vector<bool> marked;
  for (const LevelReport& l : r.levels) {
    // Levels count from 0 in the data and from 1 on the page.
    labels.push_back(std::to_string(l.index + 1));
    marked.push_back(l.stopMarked);
  }
  // Takes any getter and converts its result, so integer counts and the fractional median can go
  // into the same kind of chart.
  auto column = [&](auto get) {
    std::vector<double> v;
    for (const LevelReport& l : r.levels) v.push_back(static_cast<double>(get(l)));
    return v;
  };
  // A day the data does not reach is told apart from one on which nobody came back, which reads
  // "0.0 %".
  auto retentionAt = [&](size_t d) { return d < r.retention.size() ? fmt(100 * r.retention[d], 1) + " %" : std::string("not yet (too few days)"); };
  std::ostringstream o;
  o << "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Vexlot: players by level</title><style>"
       "body{font-family:sans-serif;margin:24px;color:#222}section{display:flex;gap:24px;align-items:flex-start;margin-bottom:28px;flex-wrap:wrap}"
       "table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px 6px;text-align:right}"
       "tr.stop td{background:#fde2e2;font-weight:bold}h2{font-size:16px;margin:8px 0}.figs td{text-align:left}"
       "</style></head><body><h1>Vexlot: players by level</h1><p>From " << escape(source) << ". Counted by install (a player), not by run; "
    << "levels shaded red are where most players who reached them stopped.</p>";
  o << "<h2>Players</h2><section>"
    << table({"figure", "value"}, {{"installs", std::to_string(r.installs)},
                                   {"day-1 retention", retentionAt(1)},
                                   {"day-7 retention", retentionAt(7)},
                                   {"sessions per player", fmt(r.sessionsPerPlayer, 2)},
                                   {"ad impressions (paid)", std::to_string(r.impressions)},
                                   {"ad revenue", money(r.revenueMicros, r.currency)},
                                   {"ad revenue per player", money(static_cast<int64_t>(r.revenuePerPlayerMicros), r.currency)},
                                   {"ad impressions per player", fmt(r.installs ? static_cast<double>(r.impressions) / static_cast<double>(r.installs) : 0, 2)}});
  {
    std::vector<std::string> dayLabels;
    std::vector<double> values;
    std::vector<std::vector<std::string>> rows;
    for (size_t d = 0; d < r.retention.size(); ++d) {
      dayLabels.push_back("day " + std::to_string(d));
      values.push_back(100 * r.retention[d]);
      rows.push_back({"day " + std::to_string(d), fmt(100 * r.retention[d], 1) + " %"});
    }
    o << barChart(dayLabels, {{"retention %", "#4a7bd0", values}}) << table({"day", "retention"}, rows);
  }
  o << "</section>";
  std::vector<std::vector<std::string>> rows;
  for (const LevelReport& l : r.levels)
    rows.push_back({std::to_string(l.index + 1), std::to_string(l.reached), std::to_string(l.completed), std::to_string(l.failed),
                    std::to_string(l.stopped)});
  o << "<h2>Players reaching, completing, failing and stopping at each level</h2><section>"
    << barChart(labels,
                {{"reached", "#4a7bd0", column([](const LevelReport& l) { return l.reached; })},
                 {"completed", "#3aa655", column([](const LevelReport& l) { return l.completed; })},
                 {"failed", "#d04a4a", column([](const LevelReport& l) { return l.failed; })},
                 {"stopped", "#333333", column([](const LevelReport& l) { return l.stopped; })}},
                marked)
    << table({"level", "reached", "completed", "failed", "stopped here"}, rows, marked) << "</section>";
  rows.clear();
  for (const LevelReport& l : r.levels) rows.push_back({std::to_string(l.index + 1), fmt(l.medianAttempts, 1), std::to_string(l.hints)});
  o << "<h2>Median attempts to complete, and hints used</h2><section>"
    << barChart(labels,
                {{"median attempts", "#8a5cc2", column([](const LevelReport& l) { return l.medianAttempts; })},
                 {"hints", "#e0a030", column([](const LevelReport& l) { return l.hints; })}},
                marked)
    << table({"level", "median attempts", "hints"}, rows, marked) << "</section>";
  rows.clear();
  // The revenue is divided in whole micros by the installs that reached the level. A level may
  // have ads but no recorded start, so the divisor is at least 1.
  for (const LevelReport& l : r.levels)
    rows.push_back({std::to_string(l.index + 1), std::to_string(l.impressions), money(l.revenueMicros, r.currency),
                    r.installs ? money(l.revenueMicros / std::max<int64_t>(1, l.reached), r.currency) : ""});
  // Revenue is charted in thousandths of the currency so its bars can share an axis with
  // impressions: 2500 micros is drawn as 2.5.
  o << "<h2>Ad impressions and revenue per level</h2><section>"
    << barChart(labels,
                {{"impressions", "#4a7bd0", column([](const LevelReport& l) { return l.impressions; })},
                 {"revenue (1/1000 " + r.currency + ")", "#3aa655", column([](const LevelReport& l) { return static_cast<double>(l.revenueMicros) / 1000.0; })}},
                marked)
    << table({"level", "impressions", "revenue", "revenue per player reaching"}, rows, marked) << "</section>";
  o << "</body></html>\n";
  return o.str();
}

}  // namespace levels

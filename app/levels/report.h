#pragma once
// `vexlot-levels report`: the designer's page over the studio's rows, by install (not by run):
// per level the installs that reached, completed and failed it, the median attempts to complete,
// hints used, ad impressions and revenue, and the installs that stopped there (marked where most
// stop); day-1 and day-7 retention, sessions per player, revenue per player. Each figure is an
// inline SVG chart with its numbers beside it; the page loads nothing from anywhere.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/levels/studio_data.h"

namespace levels {

struct LevelReport {
  int index = 0;
  int64_t reached = 0, completed = 0, failed = 0;
  double medianAttempts = 0;  ///< starts until the first completion, over installs that completed
  int64_t hints = 0;
  int64_t impressions = 0;  ///< paid ads shown in the level
  int64_t revenueMicros = 0;
  int64_t stopped = 0;  ///< installs whose furthest level is this one, left unfinished
  bool stopMarked = false;
};

struct StudioReport {
  std::vector<LevelReport> levels;
  int64_t installs = 0;
  /// Share of installs active on day d after their first day (d = 0..), for as many days as the data
  /// holds; a day beyond is absent.
  std::vector<double> retention;
  double sessionsPerPlayer = 0;
  int64_t impressions = 0, revenueMicros = 0;
  std::string currency;  ///< the revenue's currency ("" without revenue; "mixed" when several)
  double revenuePerPlayerMicros = 0;
};

StudioReport buildReport(const StudioData& data);
/// The page, self-contained.
std::string reportHtml(const StudioReport& report, const std::string& source);

}  // namespace levels

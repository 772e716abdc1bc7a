#pragma once
// The level funnel designers read: per level, how many times it was started, completed and
// failed, from the game's analytics events ("_Startlevel_<i>", "_Completelevel_<i>",
// "_Faillevel_<i>"), and how many hints were shown in it, from the studio's "hints" rows (one per
// hint, with its level index; sdk/analytics/studio.h).
//
//   vexlot-levels funnel --data-dir DIR [--png FILE]      over one player's analytics.db
//   vexlot-levels funnel --clickhouse URL [--png FILE]    over every uploaded run, one query
//
// Counts are of distinct events (run id and sequence number), so a batch uploaded twice counts
// once. Level indices are printed as level numbers (index + 1), as the player sees them.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/levels/raster.h"

namespace levels {

struct LevelFunnel {
  int index = 0;
  int64_t starts = 0;
  int64_t completions = 0;
  int64_t failures = 0;
  int64_t hints = 0;
  /// completions / starts, 0 without a start.
  [[nodiscard]] double completionRate() const { return starts > 0 ? static_cast<double>(completions) / static_cast<double>(starts) : 0.0; }
};

/// What a funnel is folded from.
struct FunnelCounts {
  std::map<std::string, int64_t> events;  ///< distinct events by name
  std::map<int64_t, int64_t> hints;       ///< distinct "hints" rows by level index
};

/// Folds the counts into levels, in index order; event names that are not level reports (or carry
/// an index that is not a plain decimal) and hints of a negative or too large index are ignored.
std::vector<LevelFunnel> foldFunnel(const FunnelCounts& counts);

/// The counts of a local store (read-only; links refused; a store made before it kept studio rows
/// has no hints). Throws std::runtime_error.
FunnelCounts storeCounts(const std::string& storePath);
/// The same from ClickHouse's HTTP interface at `url` (one query). Throws std::runtime_error.
FunnelCounts clickHouseCounts(const std::string& url);
/// The query clickHouseCounts sends.
std::string funnelQuery();

/// The table as text, one line per level.
void printFunnel(const std::vector<LevelFunnel>& funnel, std::ostream& out);
/// Indices of the levels where players fail most: the three highest failure shares of finished
/// attempts (failures / (completions + failures)) and any level tied with the third; only levels
/// that have failures.
std::vector<int> hardestLevels(const std::vector<LevelFunnel>& funnel);
/// The funnel as a bar chart: per level, bars for starts, completions, failures and hints.
Raster funnelChart(const std::vector<LevelFunnel>& funnel);
/// Draws funnelChart into a PNG; false when the file cannot be written.
bool drawFunnel(const std::vector<LevelFunnel>& funnel, const std::string& pngPath);

}  // namespace levels

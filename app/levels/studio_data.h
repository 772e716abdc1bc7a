#pragma once
// The studio's rows as the report and the fleet read them: events and ad revenue rows with the
// install they came from, from one player's analytics.db or from ClickHouse (deduplicated there:
// a row uploaded twice comes back once).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace levels {

struct EventRow {
  std::string install;
  std::string run;
  int64_t seq = 0;
  std::string name;
  int64_t timeMs = 0;
};

struct RevenueRow {
  std::string install;
  std::string run;
  int64_t seq = 0;
  std::string format;
  int64_t micros = 0;
  std::string currency;
  int level = -1;
  int64_t timeMs = 0;
};

struct HintRow {
  std::string install;
  int level = 0;
};

struct StudioData {
  std::vector<EventRow> events;
  std::vector<RevenueRow> revenue;
  std::vector<HintRow> hints;
};

/// Distinct events and studio rows (hints, ad revenue) per install id.
struct InstallCounts {
  int64_t events = 0;
  int64_t studio = 0;
  bool operator==(const InstallCounts&) const = default;
};

/// Every row of one store (read-only; links refused). Throws std::runtime_error.
StudioData storeData(const std::string& storePath);
/// Every row in ClickHouse's vexlot.events, vexlot.ad_revenue and vexlot.hints at `url`. Throws
/// std::runtime_error.
StudioData clickHouseData(const std::string& url);
/// Counts per install of a store, and of ClickHouse (one query per table).
std::map<std::string, InstallCounts> storeInstallCounts(const std::string& storePath);
std::map<std::string, InstallCounts> clickHouseInstallCounts(const std::string& url);

}  // namespace levels

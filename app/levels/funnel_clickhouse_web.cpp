// A page has no funnel report: the ClickHouse query belongs to the desktop tool.
#include <stdexcept>

#include "app/levels/funnel.h"

namespace levels {

FunnelCounts clickHouseCounts(const std::string&) {
  throw std::runtime_error("--clickhouse: the funnel's ClickHouse query is not available in a browser");
}

}  // namespace levels

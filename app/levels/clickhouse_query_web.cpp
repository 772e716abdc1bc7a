// A page has neither the studio's ClickHouse queries nor the fleet: they belong to the desktop tool.
#include <stdexcept>

#include "app/levels/clickhouse_query.h"
#include "app/levels/fleet.h"

namespace levels {

std::string clickHouseQuery(const std::string&, const std::string&, size_t) {
  throw std::runtime_error("--clickhouse: ClickHouse queries are not available in a browser");
}

FleetResult runFleet(const FleetOptions&, std::ostream&, std::ostream&) {
  throw std::runtime_error("fleet: not available in a browser");
}

}  // namespace levels

// The funnel's ClickHouse query (the desktop tool's; a page has no funnel).
#include <charconv>
#include <sstream>

#include "app/levels/clickhouse_query.h"
#include "app/levels/funnel.h"

namespace levels {

std::map<std::string, int64_t> clickHouseCounts(const std::string& url) {
  // A funnel is a few hundred short lines.
  const std::string body = clickHouseQuery(url, funnelQuery());
  std::map<std::string, int64_t> counts;
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(line.data() + tab + 1, line.data() + line.size(), n);
    if (ec == std::errc()) counts[line.substr(0, tab)] += n;
  }
  return counts;
}

}  // namespace levels

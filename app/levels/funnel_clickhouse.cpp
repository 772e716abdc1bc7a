// The funnel's ClickHouse query (the desktop tool's; a page has no funnel).
#include <charconv>
#include <sstream>
#include <string_view>

#include "app/levels/clickhouse_query.h"
#include "app/levels/funnel.h"

namespace levels {

FunnelCounts clickHouseCounts(const std::string& url) {
  // A funnel is a few hundred short lines.
  const std::string body = clickHouseQuery(url, funnelQuery());
  // Lines of "event" or "hints", the name or the level index, and the count, tab-separated.
  FunnelCounts counts;
  std::istringstream in(body);
  auto number = [](std::string_view text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  };
  for (std::string line; std::getline(in, line);) {
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    const std::string kind = line.substr(0, first), key = line.substr(first + 1, second - first - 1);
    int64_t n = 0, level = 0;
    if (!number(std::string_view(line).substr(second + 1), n)) continue;
    if (kind == "event")
      counts.events[key] += n;
    else if (kind == "hints" && number(key, level))
      counts.hints[level] += n;
  }
  return counts;
}

}  // namespace levels

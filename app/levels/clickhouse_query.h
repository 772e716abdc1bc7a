#pragma once
// One statement to ClickHouse's HTTP interface, for the studio's tools (funnel, report, fleet).
#include <cstddef>
#include <string>

namespace levels {

/// Posts `sql` to `url` and returns the answer's body; throws std::runtime_error when the address is
/// not http(s) on loopback, the transfer fails, the answer is not 200 or is longer than `maxAnswer` bytes.
std::string clickHouseQuery(const std::string& url, const std::string& sql, size_t maxAnswer = 1 << 20);

}  // namespace levels

#pragma once
// What both forms of the analytics client (local_client.cpp, local_client_web.cpp) share; the
// client's own members they share (opening the store, warnings) are defined in client_parts.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/analytics/analytics.h"

namespace sdk::analytics::sandbox {

/// A fresh run id: 32 random hex digits.
std::string newRunId();
/// A name fit for a console line: control characters shown as '?', long names cut.
std::string shownName(std::string_view name);
/// Milliseconds since 1970 (UTC), the time stored with an event (before the client's offset).
int64_t eventTimeMs();
/// Whether a revenue row can be kept: format and currency short words of [A-Za-z0-9_-], a value
/// of at least 0, a level index of at least -1.
bool isRevenueRow(const AdRevenue& revenue);
/// The warning for a revenue row that is not kept.
std::string droppedRevenueLine(const AdRevenue& revenue);

}  // namespace sdk::analytics::sandbox

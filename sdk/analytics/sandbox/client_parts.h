#pragma once
// What both forms of the analytics client (local_client.cpp, local_client_web.cpp) share; the
// client's own members they share (opening the store, warnings) are defined in client_parts.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/analytics/studio.h"

namespace sdk::analytics::sandbox {

/// A fresh run id: 32 random hex digits.
std::string newRunId();
/// A name fit for a console line: control characters shown as '?', long names cut.
std::string shownName(std::string_view name);
/// The warning line for a studio row that is not isStudioRow.
std::string droppedRowWarning(const StudioRow& row);
/// Milliseconds since 1970 (UTC), the time stored with an event (before the client's clock offset).
int64_t eventTimeMs();

}  // namespace sdk::analytics::sandbox

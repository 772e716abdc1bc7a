/*
 * Passes the caller's message straight to the console, adding nothing to it.
 */
#include "ads/logging.h"

#include "engine/console.h"

void Logging::Log(engine::Console& console, std::string_view message) { console.log(message); }

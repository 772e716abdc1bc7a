#pragma once
// Whether what the game writes to its files outlasts this run. On a desktop the files are the
// lasting copy, so a write that fails shows in the write itself (SqliteStore::writable()). In a
// browser the files live in memory and the page copies them into the browser's storage
// afterwards (persist_web.cpp): when that storage could not be read at start (the page then
// copies nothing back, so as not to put an empty folder over the player's saved one) or the
// last copy failed, the reason is known here. Every store on a file then reports itself
// unwritable with it, so the unsaved-progress notice reaches the player as for a read-only
// folder. The page tries a failed copy again; one that goes through writes every file changed
// since the last good one, and the reason is gone.
//
// Main thread only, like the stores that consult it.
#include <string>

namespace engine {

/// Why the game's files may not outlast this run; empty while nothing says so.
const std::string& lastingStorageProblem();
/// Records why, for the rest of the run; the first reason noted stays.
void noteLastingStorageProblem(const std::string& reason);

}  // namespace engine

#pragma once
// The ad state every ad manager shares lives in statics, one copy per process. A test that starts
// the game afresh (a new process, as far as the game can tell) clears it first.
namespace testutil {

/// Back to what a fresh process has: no ad loaded, ads gated off, no live ad manager.
void resetSharedAdState();

}  // namespace testutil

#pragma once
// The notice the menu shows while saved progress cannot be written (a read-only data folder, a
// full disk): a small band at the top of the screen saying so and why. Drawn as an overlay, so the
// game's screens know nothing of it and headless runs never draw it.
#include <string>

#include "engine/runtime.h"

namespace app {

/// The text of the notice for the runtime's store; empty while the store can be written.
std::string unsavedProgressNotice(engine::Runtime& rt);

/// Adds the notice to the runtime's overlays, drawn while the scene of build index
/// `menuBuildIndex` is the current one and the store cannot be written.
void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex);

}  // namespace app

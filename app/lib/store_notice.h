#pragma once
// The notice the player sees while saved progress cannot be written (a read-only data folder, a
// full disk, I/O errors, a browser storage that failed), or after a damaged store was repaired at
// start: a small band saying so and why, over the menu (at the top) and over the level scene (at
// the bottom, clear of the level's bar). Drawn as an overlay, so the game's screens know nothing
// of it and headless runs never draw it.
#include <string>

#include "engine/runtime.h"

namespace app {

/// The text of the notice for the runtime's store; empty while there is nothing to say.
std::string unsavedProgressNotice(engine::Runtime& rt);

/// Adds the notice to the runtime's overlays, drawn while the scene of build index
/// `menuBuildIndex` or `levelBuildIndex` is the current one and there is something to say.
void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex);

}  // namespace app

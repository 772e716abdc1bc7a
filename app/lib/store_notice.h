#pragma once
// The notice the menu shows while saved progress cannot be written (a read-only data folder, a
// full disk): what it says. The window draws it as a small band on the menu (app/main.cpp), so
// headless runs and the game's screens know nothing of it.
#include <string>

#include "engine/runtime.h"

namespace app {

/// The text of the notice for the runtime's store; empty while the store can be written.
std::string unsavedProgressNotice(engine::Runtime& rt);

}  // namespace app

#pragma once
// The notice the menu shows while saved progress cannot be written (a read-only data folder, a
// full disk): a small band at the foot of the screen saying so and why; else, once a damaged
// progress file was moved aside at start, that the game started afresh. Drawn as an overlay, so
// the game's screens know nothing of it and headless runs never draw it.
#include <string>

#include "engine/runtime.h"
#include "engine/ui/rect.h"

namespace app {

/// The text of the notice for the runtime's store; empty while the store can be written.
std::string unsavedProgressNotice(engine::Runtime& rt);

/// The text for a progress file found damaged and moved aside at start; empty when none was.
std::string damagedProgressNotice(engine::Runtime& rt);

/// What the band says on the scene on screen: the unsaved-progress text, else the damaged one,
/// on the menu (build index `menuBuildIndex`) only; empty when there is no band.
std::string storeNotice(engine::Runtime& rt, int menuBuildIndex);

/// Where the band goes on a screen of that size (in screen units).
engine::Rect storeNoticeBand(engine::Vec2 screen);

/// Adds the notice to the runtime's overlays, drawn while the scene of build index
/// `menuBuildIndex` is the current one and the store cannot be written.
void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex);

}  // namespace app

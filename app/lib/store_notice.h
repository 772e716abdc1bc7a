#pragma once
// The notice the menu and the level scene show while saved progress cannot be written (a
// read-only data folder, a full disk, I/O errors): a small band saying so and why; else, once a
// damaged progress file was moved aside at start, that it was repaired (its values carried over)
// or that the game started afresh. On the menu the band is near the top, under the top bar, on the
// level scene at the foot, clear of the level's bar. Drawn as an overlay, so the game's screens know nothing of it
// and headless runs never draw it.
#include <string>

#include "engine/runtime.h"
#include "engine/ui/rect.h"

namespace app {

/// The text of the notice for the runtime's store; empty while the store can be written.
std::string unsavedProgressNotice(engine::Runtime& rt);

/// The text for a progress file found damaged and moved aside at start (repaired, or started
/// afresh); empty when none was.
std::string damagedProgressNotice(engine::Runtime& rt);

/// What the band says on the scene on screen: the unsaved-progress text on the menu (build index
/// `menuBuildIndex`) and the level scene (`levelBuildIndex`), else the damaged one on the menu
/// only; empty when there is no band.
std::string storeNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex);

/// Where the band goes on a screen of that size (in screen units): at the top, or at the foot.
engine::Rect storeNoticeBand(engine::Vec2 screen, bool atFoot = false);

/// Adds the notice to the runtime's overlays, drawn while one of those scenes is on screen and
/// there is something to say.
void addUnsavedProgressNotice(engine::Runtime& rt, int menuBuildIndex, int levelBuildIndex);

/// Whether the band of the scene on screen sits at the foot (the level scene).
bool storeNoticeAtFoot(engine::Runtime& rt, int levelBuildIndex);

}  // namespace app

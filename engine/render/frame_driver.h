#pragma once
// Who calls the game's frames: a loop on the desktop (frame_driver.cpp), the browser's animation
// frames in a page (frame_driver_web.cpp), where control goes back to the browser between frames.
#include <functional>
#include <string>

#include "engine/math.h"

namespace engine {
class Runtime;
}

namespace engine::render {

/// Calls `frame` until it returns false, then destroys it. On the desktop this returns after the
/// last frame; in a browser it returns at once, or never, and the frames run later.
void runFrames(std::function<bool()> frame);

/// What a drawn frame cost the game's thread, in milliseconds: its `steps` fixed steps and its
/// drawing (up to the buffer swap). A page keeps the sums in Module.vexlotFrames (drawn, steps,
/// stepsMs, drawMs) beside the whole frame callback's; the desktop keeps nothing (the window's
/// closing line gives the averages).
void noteFrameCost(int steps, double stepsMs, double drawMs);

/// Lets the page around the game look at it (page_probe_web.cpp: the current scene, whether an
/// object is active, where it is on the page, a saved value), for the page's scripts and the
/// browser test. `screenToPage` maps game screen pixels to page units of the canvas. A null
/// `rt` stops it. Nothing on the desktop.
void showToPage(Runtime* rt, std::function<Vec2(Vec2 screen)> screenToPage);

/// A named spot of something drawn outside the objects (an overlay's button) for the page's
/// questions: `where` gives its screen point for a screen size, false while it is not on screen.
void addPageSpot(const std::string& name, std::function<bool(Vec2 screen, Vec2& out)> where);

}  // namespace engine::render

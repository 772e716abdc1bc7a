#pragma once
// Who calls the game's frames: a loop on the desktop (frame_driver.cpp), the browser's animation
// frames in a page (frame_driver_web.cpp), where control goes back to the browser between frames.
#include <functional>

namespace engine::render {

/// Calls `frame` until it returns false, then destroys it. On the desktop this returns after the
/// last frame; in a browser it returns at once, or never, and the frames run later.
void runFrames(std::function<bool()> frame);

}  // namespace engine::render

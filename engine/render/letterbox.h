#pragma once
// Where the game screen sits in a window, and how window points map to the runtime's screen pixels.
//
// The game keeps its aspect: it fills the largest centred rectangle of that aspect in the window's
// drawable area, with bars on the other sides. The runtime's screen is that rectangle, in drawable
// pixels with the origin at its bottom-left corner.
#include "engine/math.h"

namespace engine::render {

/// A rectangle of drawable pixels, origin bottom-left.
struct GameViewport {
  int x = 0, y = 0, width = 0, height = 0;
};

/// The game's rectangle in a drawable of that size for a game aspect (width / height). A
/// non-positive aspect fills the whole drawable.
GameViewport letterbox(int drawableWidth, int drawableHeight, float gameAspect);

/// Maps a window point (window units, origin top-left, as the window system reports it) to game
/// screen pixels. `windowSize` and `drawableSize` differ on high-DPI displays. Returns false, with
/// `out` clamped to the game's edges, when the point lies in a bar outside the game.
bool windowToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const GameViewport& game, Vec2& out);

/// The other way: the window point (window units, origin top-left) showing game screen pixel
/// `screen`.
Vec2 screenToWindow(Vec2 screen, Vec2 windowSize, Vec2 drawableSize, const GameViewport& game);

}  // namespace engine::render

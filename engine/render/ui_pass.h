#pragma once
// The UI part of a frame: UiSystem::drawList() painted back to front in screen pixels.
//
// Images are (rounded) rectangles in their colour, or their sprite tinted by it; texts are laid
// out from their runs with the canvas scale; graphics of a pressed button (the button's object
// and everything under it) are drawn darker; scroll view clips become scissor rectangles.
#include "engine/runtime.h"

namespace engine::render {

class FontAtlas;
class Painter2D;
class SpriteAtlas;

/// How much a pressed button's graphics are darkened (their colour is multiplied by this).
inline constexpr float kPressedShade = 0.78f;

/// Paints the UI of rt between painter.begin() and painter.end(). Does nothing without a UI.
void paintUi(Runtime& rt, Painter2D& painter, FontAtlas& fonts, const SpriteAtlas& sprites);

}  // namespace engine::render

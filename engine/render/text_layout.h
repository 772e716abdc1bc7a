#pragma once
// Lays out sized text runs inside a rectangle: lines broken at newlines and, when wrapping, at
// the last space that keeps a line inside the rectangle (a single word wider than it overflows),
// each line aligned, the block aligned.
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"
#include "engine/ui/text_markup.h"

namespace engine::render {

class Painter2D;

struct TextLayoutOptions {
  FontStyle style = FontStyle::Regular;
  HorizontalAlign horizontal = HorizontalAlign::Center;
  VerticalAlign vertical = VerticalAlign::Middle;
  /// Pixels per unit of a run's size (the canvas scale for UI text).
  float scale = 1;
  bool wrap = true;
};

struct PlacedGlyph {
  Rect rect;  ///< pixels
  Vec4 uv;
};

/// Glyph quads of the runs laid out in `box` (pixels, origin bottom-left). Text that does not fit
/// overflows the box; the caller clips if it must.
std::vector<PlacedGlyph> layoutText(FontAtlas& atlas, const std::vector<TextRun>& runs, const Rect& box,
                                    const TextLayoutOptions& options);

/// Lays out and paints in one colour.
void drawText(Painter2D& painter, FontAtlas& atlas, const std::vector<TextRun>& runs, const Rect& box,
              const TextLayoutOptions& options, Color color);

}  // namespace engine::render

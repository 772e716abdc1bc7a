/*
 * Turns sized text runs into positioned glyph rectangles in pixels and, on request, paints them.
 * layoutText flattens the runs into one character list, breaks it into index ranges, measures the
 * whole block to find its top edge, then walks down the lines placing glyphs. Widths and heights
 * come from the atlas metrics at its base size, scaled by the size of the characters. drawText
 * passes the result to the painter in one colour.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

#include "engine/render/painter2d.h"

namespace engine::render {

namespace {

struct Char {
  uint32_t codepoint;
  float size;  // pixels
};

struct Line {
  size_t begin, end;  // [begin, end) into the characters
  float size;         // largest size on the line
};

}  // namespace

std::vector<PlacedGlyph> layoutText(FontAtlas& atlas, const std::vector<TextRun>& runs, const Rect& box,
                                    const TextLayoutOptions& options) {
  std::vector<Char> chars;
  for (const TextRun& run : runs)
    for (uint32_t cp : decodeUtf8(run.text)) chars.push_back({cp, static_cast<float>(run.size) * options.scale});
  std::vector<PlacedGlyph> out;
  if (chars.empty()) return out;

  const FontStyle style = options.style;
  const float base = FontAtlas::kBaseSize;
  // Pen movement from character i to the next, with the pair's kerning folded in. With a base size
  // of 48, say, a 24 pixel character gets half the atlas values.
  auto advance = [&](size_t i) {
    float s = chars[i].size / base;
    float a = atlas.glyph(style, chars[i].codepoint).advance;
    if (i + 1 < chars.size()) a += atlas.kerning(style, chars[i].codepoint, chars[i + 1].codepoint);
    return a * s;
  };

  // Break into lines.
  std::vector<Line> lines;
  size_t start = 0;
  float width = 0;
  size_t lastSpace = SIZE_MAX;
  for (size_t i = 0; i < chars.size(); ++i) {
    uint32_t cp = chars[i].codepoint;
    if (cp == '\n') {
      lines.push_back({start, i, 0});
      start = i + 1;
      width = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    float a = advance(i);
    // Wrap at the last space; a single word wider than the box overflows rather than breaking.
    if (options.wrap && cp != ' ' && width + a > box.width + 0.5f && lastSpace != SIZE_MAX) {
      // The space at the break belongs to neither line.
      lines.push_back({start, lastSpace, 0});
      start = lastSpace + 1;
      lastSpace = SIZE_MAX;
      width = 0;
      // Characters after the break were already passed, so their width is summed again. With 20
      // pixel letters, a 10 pixel space and a 100 pixel box, "aaa bbb" breaks at the second b (90
      // + 20 > 100.5) and the new line starts from the first b's 20.
      for (size_t k = start; k < i; ++k) width += advance(k);
    }
    if (cp == ' ') lastSpace = i;
    width += a;
  }
  // Added unconditionally, so lines.back() below is valid and a trailing newline gives an empty
  // last line.
  lines.push_back({start, chars.size(), 0});

  // Line heights: the largest size on each line (an empty line takes its neighbour's).
  float lineFactor = (atlas.ascent(style) - atlas.descent(style) + atlas.lineGap(style)) / base;
  float ascentFactor = atlas.ascent(style) / base;
  // Gives leading empty lines a height, as they have no line before them.
  float previous = chars.front().size;
  float blockHeight = 0;
  for (Line& l : lines) {
    l.size = 0;
    for (size_t i = l.begin; i < l.end; ++i) l.size = std::max(l.size, chars[i].size);
    if (l.size == 0) l.size = previous;
    previous = l.size;
    blockHeight += l.size * lineFactor;
  }
  // The last line needs no gap below it; centre on what is visible.
  blockHeight -= lines.back().size * atlas.lineGap(style) / base;

  float top = box.yMax();
  if (options.vertical == VerticalAlign::Middle) top = box.center().y + blockHeight * 0.5f;
  if (options.vertical == VerticalAlign::Bottom) top = box.yMin() + blockHeight;

  float y = top;
  for (const Line& l : lines) {
    float baseline = y - l.size * ascentFactor;
    // Trailing spaces would push centred and right-aligned text to the left, so they are not
    // measured.
    size_t end = l.end;
    while (end > l.begin && chars[end - 1].codepoint == ' ') --end;
    float lineWidth = 0;
    for (size_t i = l.begin; i < end; ++i) lineWidth += advance(i);
    float x = box.xMin();
    if (options.horizontal == HorizontalAlign::Center) x = box.center().x - lineWidth * 0.5f;
    if (options.horizontal == HorizontalAlign::Right) x = box.xMax() - lineWidth;
    for (size_t i = l.begin; i < end; ++i) {
      const GlyphInfo& g = atlas.glyph(style, chars[i].codepoint);
      float s = chars[i].size / base;
      // Glyphs without width make no quad but still advance the pen.
      if (g.size.x > 0) out.push_back({Rect{x + g.offset.x * s, baseline + g.offset.y * s, g.size.x * s, g.size.y * s}, g.uv});
      x += advance(i);
    }
    y -= l.size * lineFactor;
  }
  return out;
}

void drawText(Painter2D& painter, FontAtlas& atlas, const std::vector<TextRun>& runs, const Rect& box,
              const TextLayoutOptions& options, Color color) {
  for (const PlacedGlyph& g : layoutText(atlas, runs, box, options)) painter.glyph(g.rect, g.uv, color);
}

}  // namespace engine::render

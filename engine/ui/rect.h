#pragma once
// An axis-aligned rectangle in canvas units (or screen pixels), origin bottom-left, y up.
#include <algorithm>

#include "engine/math.h"

namespace engine {

struct Rect {
  float x = 0;  ///< left edge
  float y = 0;  ///< bottom edge
  float width = 0;
  float height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 position() const { return {x, y}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

  /// Edges count as inside. A rectangle with a negative size contains nothing.
  bool contains(Vec2 p) const { return p.x >= xMin() && p.x <= xMax() && p.y >= yMin() && p.y <= yMax(); }
  /// True when the two share an area; rectangles that only touch along an edge do not overlap.
  bool overlaps(const Rect& o) const { return xMin() < o.xMax() && o.xMin() < xMax() && yMin() < o.yMax() && o.yMin() < yMax(); }
  /// The common part; an empty (zero-size) rectangle when they do not overlap.
  Rect intersection(const Rect& o) const {
    float x0 = std::max(xMin(), o.xMin()), y0 = std::max(yMin(), o.yMin());
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    if (x1 < x0 || y1 < y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine

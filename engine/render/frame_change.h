#pragma once
// What a frame's draw lists changed since the frame last drawn, so a window draws only what moved.
#include <algorithm>
#include <cmath>

#include "engine/math.h"

namespace engine::render {

/// Whole pixels of the frame, [x0, x1) x [y0, y1), origin bottom-left. Empty by default.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  /// The smallest box holding both.
  void add(const PixelBox& o) {
    if (o.empty()) return;
    if (empty()) {
      *this = o;
      return;
    }
    x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
  }
  /// Every pixel the area lo..hi touches, and one more all round (filtered edges reach that far).
  static PixelBox around(Vec2 lo, Vec2 hi) {
    return {static_cast<int>(std::floor(lo.x)) - 1, static_cast<int>(std::floor(lo.y)) - 1, static_cast<int>(std::ceil(hi.x)) + 1,
            static_cast<int>(std::ceil(hi.y)) + 1};
  }
  /// The part inside a width x height frame.
  PixelBox within(int width, int height) const {
    PixelBox b{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    return b.empty() ? PixelBox{} : b;
  }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

/// The difference between the frame prepared and the frame last drawn.
struct FrameChange {
  bool whole = false;  ///< all of it must be drawn again (nothing drawn yet, a new size, the 3D scene moved)
  PixelBox changed;    ///< pixels that differ by anything but ambient motion
  PixelBox ambient;    ///< pixels that differ by ambient motion alone (decoration that never stops)

  bool any() const { return whole || !changed.empty() || !ambient.empty(); }
};

}  // namespace engine::render

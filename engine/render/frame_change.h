#pragma once
// What a frame's draw lists changed since the frame last drawn, so a window draws only what moved.
#include <algorithm>
#include <cmath>
#include <vector>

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
  /// The part inside `o` (empty where they do not overlap).
  PixelBox within(const PixelBox& o) const {
    PixelBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return b.empty() ? PixelBox{} : b;
  }
  /// The part inside a width x height frame.
  PixelBox within(int width, int height) const { return within(PixelBox{0, 0, width, height}); }
  long long pixels() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  bool overlaps(const PixelBox& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool contains(const PixelBox& o) const { return o.empty() || (!empty() && x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1); }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

/// Pixels to draw again, as a few boxes that never overlap (each pixel is drawn once, so what is
/// blended over the scene is blended once). A box added over others takes them in: the smallest
/// box holding them all. Past kMaxBoxes the two whose joint box wastes least are joined.
class PixelArea {
 public:
  static constexpr size_t kMaxBoxes = 12;

  PixelArea() = default;
  PixelArea(const PixelBox& b) { add(b); }  // NOLINT: a box is an area

  bool empty() const { return boxes_.empty(); }
  const std::vector<PixelBox>& boxes() const { return boxes_; }
  long long pixels() const {
    long long n = 0;
    for (const PixelBox& b : boxes_) n += b.pixels();
    return n;
  }
  /// Whether any of its boxes overlaps `b`.
  bool meets(const PixelBox& b) const {
    return std::any_of(boxes_.begin(), boxes_.end(), [&](const PixelBox& mine) { return mine.overlaps(b); });
  }
  /// The smallest box holding all of it.
  PixelBox bounds() const {
    PixelBox all;
    for (const PixelBox& b : boxes_) all.add(b);
    return all;
  }

  void add(PixelBox b) {
    if (b.empty()) return;
    for (size_t i = 0; i < boxes_.size();) {
      if (boxes_[i].contains(b)) return;
      if (!boxes_[i].overlaps(b)) {
        ++i;
        continue;
      }
      b.add(boxes_[i]);
      boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;  // the grown box may meet boxes passed already
    }
    boxes_.push_back(b);
    if (boxes_.size() > kMaxBoxes) joinClosest();
  }
  void add(const PixelArea& o) {
    for (const PixelBox& b : o.boxes_) add(b);
  }
  /// The same pixels in fewer boxes: while two boxes' joint box holds at most `slack` pixels
  /// that neither holds, those two are joined (the pair wasting least first).
  PixelArea joined(long long slack) const {
    PixelArea a = *this;
    while (a.boxes_.size() > 1) {
      const auto [i, j, waste] = a.closestPair();
      if (waste > slack) break;
      a.join(i, j);
    }
    return a;
  }
  /// The part inside a width x height frame.
  PixelArea within(int width, int height) const {
    PixelArea a;
    for (const PixelBox& b : boxes_) a.add(b.within(width, height));
    return a;
  }
  /// The same pixels, however the boxes fell.
  friend bool operator==(const PixelArea& a, const PixelArea& b) {
    if (a.boxes_.size() != b.boxes_.size()) return false;
    for (const PixelBox& box : a.boxes_)
      if (std::find(b.boxes_.begin(), b.boxes_.end(), box) == b.boxes_.end()) return false;
    return true;
  }

 private:
  struct Pair {
    size_t i, j;
    long long waste;  ///< pixels of their joint box that neither holds
  };
  /// The two boxes whose joint box wastes least (needs two boxes).
  Pair closestPair() const {
    Pair best{0, 1, -1};
    for (size_t i = 0; i < boxes_.size(); ++i) {
      for (size_t j = i + 1; j < boxes_.size(); ++j) {
        PixelBox u = boxes_[i];
        u.add(boxes_[j]);
        const long long waste = u.pixels() - boxes_[i].pixels() - boxes_[j].pixels();
        if (best.waste < 0 || waste < best.waste) best = {i, j, waste};
      }
    }
    return best;
  }
  /// Boxes i < j replaced by their joint box (which takes in any others it meets).
  void join(size_t i, size_t j) {
    PixelBox u = boxes_[i];
    u.add(boxes_[j]);
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(j));
    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
    add(u);
  }
  void joinClosest() {
    const Pair p = closestPair();
    join(p.i, p.j);
  }

  std::vector<PixelBox> boxes_;
};

/// The difference between the frame prepared and the frame last drawn.
struct FrameChange {
  bool whole = false;  ///< all of it must be drawn again (nothing drawn yet, a new size, the 3D scene moved)
  PixelArea changed;   ///< pixels that differ by anything but ambient motion
  PixelArea ambient;   ///< pixels that differ by ambient motion alone (decoration that never stops)

  bool any() const { return whole || !changed.empty() || !ambient.empty(); }
};

}  // namespace engine::render

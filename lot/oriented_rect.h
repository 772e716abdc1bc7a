#pragma once
// A rectangle on the ground plane ([x, z], world units) at any heading: the footprint of a car, a
// "CarFront" trigger or an exit gate as the collision world sees them from above.
#include <array>

#include "engine/math.h"

namespace lot {

using engine::Vec2;

/// Unit vector of a heading in degrees about the up axis: 0 = +z, 90 = +x (the level file's).
Vec2 headingForward(float headingDegrees);
/// The right-hand axis of a heading (forward rotated by -90 degrees on the ground).
Vec2 headingRight(float headingDegrees);

struct OrientedRect {
  Vec2 centre{0, 0};
  Vec2 half{0, 0};      ///< half extents along `right` and `forward`
  Vec2 right{1, 0};     ///< unit
  Vec2 forward{0, 1};   ///< unit, perpendicular to right

  /// A rectangle of `size` (across, along) centred at `centre`, facing `headingDegrees`.
  static OrientedRect at(Vec2 centre, Vec2 size, float headingDegrees);

  /// The same rectangle with every side moved out by `margin` (in by a negative one).
  OrientedRect grown(float margin) const;
  std::array<Vec2, 4> corners() const;
  /// Axis-aligned bounds: min and max corner.
  Vec2 boundsMin() const;
  Vec2 boundsMax() const;
  bool contains(Vec2 p) const;
  /// Distance from p to the rectangle (0 inside).
  float distanceTo(Vec2 p) const;
  /// Whether the segment a-b meets the rectangle, edges included.
  bool meetsSegment(Vec2 a, Vec2 b) const;
};

/// True when the two rectangles share interior (touching edges do not overlap), by separating axes.
bool overlaps(const OrientedRect& a, const OrientedRect& b);

}  // namespace lot

/*
 * Provides the flat geometry for the lot: rectangles at any heading, with bounds, point, segment
 * and overlap tests. Most tests project onto the rectangle's right and forward axes, where it
 * becomes an upright box around the origin. This relies on both axes being unit length and
 * perpendicular, which at() ensures but direct initialisation leaves to the caller.
 */
#include "lot/oriented_rect.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lot {

Vec2 headingForward(float headingDegrees) {
  const float h = glm::radians(headingDegrees);
  return {std::sin(h), std::cos(h)};
}

Vec2 headingRight(float headingDegrees) {
  const float h = glm::radians(headingDegrees);
  return {std::cos(h), -std::sin(h)};
}

OrientedRect OrientedRect::at(Vec2 centre, Vec2 size, float headingDegrees) {
  return {centre, size * 0.5f, headingRight(headingDegrees), headingForward(headingDegrees)};
}

OrientedRect OrientedRect::grown(float margin) const {
  OrientedRect r = *this;
  // A negative margin cannot turn the rectangle inside out: half extents 0.5 and 0.1 with margin
  // -0.2 become 0.3 and 0.
  r.half = glm::max(half + Vec2(margin), Vec2(0));
  return r;
}

std::array<Vec2, 4> OrientedRect::corners() const {
  const Vec2 r = right * half.x, f = forward * half.y;
  return {centre - r - f, centre + r - f, centre + r + f, centre - r + f};
}

Vec2 OrientedRect::boundsMin() const {
  // Each axis adds its share by absolute value, so the heading's sign does not matter. Half
  // extents 1 and 2 at 45 degrees reach about 2.12 both ways.
  const Vec2 ext = glm::abs(right) * half.x + glm::abs(forward) * half.y;
  return centre - ext;
}

Vec2 OrientedRect::boundsMax() const {
  const Vec2 ext = glm::abs(right) * half.x + glm::abs(forward) * half.y;
  return centre + ext;
}

bool OrientedRect::contains(Vec2 p) const {
  const Vec2 d = p - centre;
  return std::abs(glm::dot(d, right)) <= half.x && std::abs(glm::dot(d, forward)) <= half.y;
}

float OrientedRect::distanceTo(Vec2 p) const {
  const Vec2 d = p - centre;
  const Vec2 local{glm::dot(d, right), glm::dot(d, forward)};
  // Clamping drops the axes on which p lies within the sides: half extents 1 and 2 with p at (4,
  // 6) leave (3, 4), a distance of 5.
  return glm::length(glm::max(glm::abs(local) - half, Vec2(0)));
}

bool OrientedRect::meetsSegment(Vec2 a, Vec2 b) const {
  // Slab test in the rectangle's own frame.
  const Vec2 la{glm::dot(a - centre, right), glm::dot(a - centre, forward)};
  const Vec2 lb{glm::dot(b - centre, right), glm::dot(b - centre, forward)};
  const Vec2 d = lb - la;
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 2; ++i) {
    // Dividing by a component this small would be unstable; the segment either lies between these
    // two sides for its whole length or misses.
    if (std::abs(d[i]) < engine::kNearZero) {  // runs along the slab
      if (std::abs(la[i]) > half[i]) return false;
      continue;
    }
    float u = (-half[i] - la[i]) / d[i], v = (half[i] - la[i]) / d[i];
    // A segment running the negative way meets the far side first, so the pair is ordered into
    // entry and exit before narrowing t0 to t1.
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

namespace {
float radiusAlong(const OrientedRect& r, Vec2 axis) {
  return r.half.x * std::abs(glm::dot(r.right, axis)) + r.half.y * std::abs(glm::dot(r.forward, axis));
}
}  // namespace

bool overlaps(const OrientedRect& a, const OrientedRect& b) {
  const Vec2 gapVector = b.centre - a.centre;
  // Two rectangles are apart exactly when one of their side directions separates them, so these
  // four axes settle it.
  for (Vec2 axis : {a.right, a.forward, b.right, b.forward}) {
    // With >=, half widths of 1 and 1 at centres 2 apart count as separated.
    if (std::abs(glm::dot(gapVector, axis)) >= radiusAlong(a, axis) + radiusAlong(b, axis)) return false;
  }
  return true;
}

}  // namespace lot

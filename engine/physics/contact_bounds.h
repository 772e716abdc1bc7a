#pragma once
// The bounding box the collision library's own update gives a collision object: its shape's
// bounds at its world transform, grown on every side by the contact threshold. The same numbers,
// bit for bit, as btCollisionWorld::updateSingleAabb computes; a box's without a virtual call.
#include <btBulletCollisionCommon.h>

namespace engine {

inline void contactBounds(const btCollisionObject& o, btVector3& aabbMin, btVector3& aabbMax) {
  const btCollisionShape& shape = *o.getCollisionShape();
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto& box = static_cast<const btBoxShape&>(shape);
    btTransformAabb(box.getHalfExtentsWithoutMargin(), box.getMarginNV(), o.getWorldTransform(), aabbMin, aabbMax);
  } else {
    shape.getAabb(o.getWorldTransform(), aabbMin, aabbMax);
  }
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  aabbMin -= threshold;
  aabbMax += threshold;
}

}  // namespace engine

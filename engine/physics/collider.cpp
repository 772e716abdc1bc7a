/*
 * Keeps each collider's membership of the physics world in step with its activation, and turns
 * local sizes and the object's world scale into world-unit shapes.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace engine {

Collider::~Collider() {
  // The runtime deactivates before it destroys; this covers a collider freed without that.
  if (entry_ && world_) world_->remove(*this);
}

void Collider::onActivate() { runtime().system<PhysicsWorld>().add(*this); }

void Collider::onDeactivate() {
  if (world_) world_->remove(*this);
}

ColliderShape BoxCollider::worldShape(const Vec3& scale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  // A mirrored scale still gives positive extents: size 2 at scale -3 gives 3.
  s.halfExtents = glm::abs(size * scale) * 0.5f;
  return s;
}

ColliderShape SphereCollider::worldShape(const Vec3& scale) const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  Vec3 a = glm::abs(scale);
  // Radius 0.5 at scale (1, -4, 2) gives 2.
  s.radius = std::abs(radius) * std::max({a.x, a.y, a.z});
  return s;
}

}  // namespace engine

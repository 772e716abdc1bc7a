/*
 * Binds type and field names to C++ classes and members in the registry. The box and sphere name
 * Collider as their parent, so isTrigger and center are listed once, on Collider.
 */
#include "engine/physics/physics.h"

#include "engine/registry.h"

namespace engine {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Collider>("Collider").field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
  r.add<BoxCollider>("BoxCollider").inherits("Collider").field("size", &BoxCollider::size);
  r.add<SphereCollider>("SphereCollider").inherits("Collider").field("radius", &SphereCollider::radius);
  r.add<Body>("Body");
  r.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("background", &Camera::background);
}

}  // namespace engine

/*
 * Reports a body's creation, activation and destruction to the physics world, if there is one.
 */
#include "engine/physics/body.h"

#include "engine/physics/physics_world.h"

namespace engine {

void Body::onCreate() { changed(); }
void Body::onActivate() { changed(); }

void Body::onDestroy() {
  // Cleared first, so alive() is already false when bodiesChanged() runs.
  alive_ = false;
  changed();
}

void Body::changed() {
  if (PhysicsWorld* w = runtime().findSystem<PhysicsWorld>()) w->bodiesChanged();
}

}  // namespace engine

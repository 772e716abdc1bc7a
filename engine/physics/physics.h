#pragma once
// The physics module: colliders, bodies, the collision world with its ray casts, and the camera.
#include "engine/physics/body.h"
#include "engine/physics/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

class TypeRegistry;

/// Registers "Collider" (abstract: isTrigger, center), "BoxCollider" (size), "SphereCollider"
/// (radius), "Body" and "Camera" (fieldOfView, nearClip, farClip, background).
void registerPhysicsTypes(TypeRegistry& r);

}  // namespace engine

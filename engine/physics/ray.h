#pragma once
// Ray casts into the collision world: what game code asks of the physics. (The world itself,
// engine/physics/physics_world.h, is the engine's own.)
#include <cstdint>
#include <limits>

#include "engine/math.h"

namespace engine {

class Collider;
class Object;
class Runtime;

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
/// Every layer but "ignore raycast".
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

struct RayQuery {
  bool hitTriggers = true;
  uint32_t layerMask = kDefaultRaycastLayers;  ///< bit n: colliders on layer n can be hit
};

struct RayHit {
  Collider* collider = nullptr;
  Object* object = nullptr;  ///< the object carrying the collider
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  ///< unit surface normal at the point
  float distance = 0;    ///< from the ray's origin to the point
};

/// The nearest collider of rt's collision world along the ray within maxDistance (infinity:
/// unbounded), exact for boxes and spheres. Sees colliders moved earlier in the same frame
/// (changes of size, radius or centre count from the next physics step). A collider whose shape
/// contains the origin (or has it on its surface) is not hit. The direction need not be unit
/// length; a zero direction, a maxDistance <= 0 or NaN hits nothing. `hit` is written only when
/// the result is true.
bool raycast(Runtime& rt, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, RayQuery query = {});
/// The ray of Camera::main through a screen point (pixels, origin bottom-left) of the runtime's
/// screen, up to the camera's far plane. False when there is no main camera.
bool raycastFromScreen(Runtime& rt, Vec2 screen, RayHit& hit, RayQuery query = {});

}  // namespace engine

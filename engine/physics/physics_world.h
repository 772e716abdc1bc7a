#pragma once
// The collision world (no dynamics): the colliders of active objects, their contacts each frame,
// and ray casts. Made on first use through runtime.system<PhysicsWorld>(). The engine's own: game
// code casts rays through engine/physics/ray.h.
//
// Each physics step (frame step 4):
//   1. the world transforms of colliders that moved (and shapes whose size or scale changed) are
//      pushed into the collision world (moves are pushed before each ray cast too);
//   2. detection runs; a pair touches while its shapes overlap (penetration, not mere nearness);
//   3. pairs that began or ended since the last step are notified, ends before begins:
//        two solid colliders began   -> onContactBegin
//        at least one trigger began  -> onTriggerEnter
//        a solid pair ended          -> onContactEnd
//      A trigger pair ends silently (there is no trigger exit notification); it can enter again
//      after it has ended.
//   Each side is told with a Contact naming the other side: every behaviour (disabled ones too)
//   on the collider's object and, once more, on its body's object when that is another object.
//   A collider that leaves the world (switched off, disabled, destroyed) ends its pairs without
//   notifications, and events whose colliders have left while others were being delivered are
//   dropped.
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/ray.h"
#include "engine/runtime.h"

namespace engine {

class Body;
class Collider;
struct ColliderEntry;

class PhysicsWorld final : public FrameSystem {
 public:
  explicit PhysicsWorld(Runtime& rt);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// One physics step, as described above. The runtime calls it once per frame.
  void onPhysics(Runtime&) override;

  /// engine::raycast (engine/physics/ray.h) in this world.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, RayQuery query = {});
  bool raycast(Vec3 origin, Vec3 direction, RayHit& hit, RayQuery query = {}) {
    return raycast(origin, direction, std::numeric_limits<float>::infinity(), hit, query);
  }
  /// engine::raycastFromScreen (engine/physics/ray.h) in this world.
  bool raycastFromScreen(Vec2 screen, RayHit& hit, RayQuery query = {});

  /// Colliders in the world.
  size_t colliderCount() const { return entries_.size(); }
  /// Pairs touching after the last step.
  size_t touchingPairCount() const { return pairs_.size(); }

 private:
  friend class Body;
  friend class Collider;
  struct Bullet;
  struct Touch;
  struct Pair {
    uint64_t key;  ///< the two colliders' serials, lower one in the high half
    bool trigger;  ///< reported as a trigger pair when it began
  };
  struct Event {
    enum class Kind { Begin, TriggerEnter, End } kind;
    uint32_t a, b;  ///< serials, a < b
    Vec3 point;
  };

  void add(Collider& c);
  void remove(Collider& c);
  void bodiesChanged() { bodiesDirty_ = true; }

  void list(ColliderEntry& e);
  void unlist(ColliderEntry& e);
  void resolveBodies();
  /// Pushes the colliders at or below objects that moved since the last look (before rays, and
  /// at each step).
  void syncMoved();
  /// Each step: rebuilds the shapes whose size, scale or centre changed.
  void syncShapes();
  /// Pushes the collider's world pose, and its box when the pose or (`reshaped`) the shape changed.
  void pushPose(ColliderEntry& e, bool reshaped = false);
  void detect();
  void dispatch();
  void deliver(ColliderEntry& self, ColliderEntry& other, const Event& e);
  ColliderEntry* live(uint32_t serial) const;

  Runtime& rt_;
  std::unique_ptr<Bullet> bullet_;
  std::vector<std::unique_ptr<ColliderEntry>> entries_;
  std::unordered_map<uint32_t, ColliderEntry*> bySerial_;
  /// The colliders at or below one object (kept for as long as there are any).
  struct Listing {
    const Object* object = nullptr;
    uint32_t generation = 0;  ///< of the object's handle
    std::vector<ColliderEntry*> entries;
  };
  /// Null when no collider is at or below the object.
  Listing* listingOf(const Object& o);
  std::vector<Listing> listings_;
  /// Indexed by an object's handle slot: 1 + its index in listings_, or 0.
  std::vector<uint32_t> listingOf_;
  std::vector<uint32_t> freeListings_;  ///< 1 + indices of unused listings
  std::vector<Ref<Object>> moved_;  ///< reused buffer for Runtime::takeMoved
  std::vector<ColliderEntry*> relisted_;  ///< reused buffer of syncMoved
  uint64_t pushes_ = 0;  ///< syncMoved calls so far
  uint64_t removals_ = 0;  ///< colliders taken out so far
  uint64_t poses_ = 0;  ///< changes of a collider's pose or shape so far
  uint32_t nextSerial_ = 1;
  bool bodiesDirty_ = false;
  std::vector<Pair> pairs_;  ///< sorted by key
  std::vector<Pair> nextPairs_;
  std::vector<Touch> touches_;
  std::vector<Event> events_, begins_;
};

}  // namespace engine

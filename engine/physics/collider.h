#pragma once
// Collision shapes on scene objects. A collider is in the physics world while it is enabled and
// its object is active in the hierarchy; its layer is its object's layer (0..31).
#include "engine/behaviour.h"

namespace engine {

class PhysicsWorld;
struct ColliderEntry;

/// A collider's shape in world units, around its centre, along its object's axes.
struct ColliderShape {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  Vec3 halfExtents{0, 0, 0};  ///< Box
  float radius = 0;           ///< Sphere
  bool operator==(const ColliderShape&) const = default;
};

/// Base of the collider shapes. Joining and leaving the world happens in onActivate/onDeactivate;
/// leaving ends the collider's contacts without notifications.
class Collider : public Behaviour {
 public:
  /// Overlaps are reported as trigger enters, not contacts.
  bool isTrigger = false;
  /// Centre of the shape in the object's local space (scaled and rotated with the object).
  Vec3 center{0, 0, 0};

  Collider() : Behaviour(NoFrameCalls{}) {}
  ~Collider() override;

  /// The object of the Body this collider belongs to, as the world last resolved it (changes of
  /// bodies are picked up at the next physics step or ray). Null when static or not in the world.
  Object* bodyObject() const { return bodyObject_; }
  bool inWorld() const { return entry_ != nullptr; }

  /// The shape for a world scale of the object (Transform::lossyScale()).
  virtual ColliderShape worldShape(const Vec3& scale) const = 0;

  void onActivate() final;
  void onDeactivate() final;

 private:
  friend class PhysicsWorld;
  ColliderEntry* entry_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  Object* bodyObject_ = nullptr;
};

/// A box of `size` (local units) around the centre.
class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ColliderShape worldShape(const Vec3& scale) const override;
};

/// A sphere of `radius` (local units) around the centre, scaled by the largest axis of the scale.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  ColliderShape worldShape(const Vec3& scale) const override;
};

}  // namespace engine

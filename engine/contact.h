#pragma once
// What a contact notification tells a behaviour about the other side.
#include <string>

#include "engine/math.h"

namespace engine {

class Collider;
class Object;

struct Contact {
  Collider* otherCollider = nullptr;  ///< the other side's collider
  Object* otherObject = nullptr;      ///< the object that carries it
  Object* otherBody = nullptr;        ///< the object of the body it belongs to, or null when static
  Collider* ownCollider = nullptr;    ///< this side's collider
  Vec3 point{0, 0, 0};                ///< a world point of the contact (zero for ended contacts)

  Object& other() const { return *otherObject; }
  const std::string& otherTag() const;
};

}  // namespace engine

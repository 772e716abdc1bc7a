#pragma once
// A body: one moving thing made of the colliders at or below its object (down to the next Body).
#include "engine/behaviour.h"

namespace engine {

/// Marks its object as a body. A collider belongs to the nearest Body at or above its object.
/// Colliders of one body never touch each other; colliders of no body are static, and two static
/// colliders never touch. A Body counts while it exists on an active object, enabled or not.
/// Contact notifications of its colliders also go to the behaviours of the body's object.
class Body final : public Behaviour {
 public:
  Body() : Behaviour(NoFrameCalls{}) {}
  void onCreate() override;
  void onActivate() override;
  void onDestroy() override;

  /// False from its destruction on (it stays in its object's list for a moment).
  bool alive() const { return alive_; }

 private:
  void changed();
  bool alive_ = true;
};

}  // namespace engine

#pragma once
// The nudge shared by `PingPongMovement` and `PingPongFront`: a car that has been run into slides a
// short way along one of its own axes and back. The behaviour sits disabled on its object; the
// hitting car's controller enables it, and it disables itself 1 s (scaled) after each enable,
// wherever the object is then. The object is home again within that second only when out and back
// fit into it (moveDistance / moveSpeed at most about 0.5 s).
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class PingPongNudge : public engine::Behaviour {
 public:
  // ---- fields, in the editor's order
  /// How far the object slides out, as straight-line distance from its home point.
  float moveDistance = 5;
  /// Slide speed in world units per second, out and back.
  float moveSpeed = 2;
  /// Home point: the object's world position when the behaviour first started.
  engine::Vec3 initialPosition{0, 0, 0};
  /// The outward slide is over.
  bool hasMovedForward = false;
  /// The return slide is over (or has not begun).
  bool hasMovedBackword = false;

  /// Every enable: starts the 1-second cut-off EndPoint and begins the outward slide. Enabling an
  /// enabled nudge does nothing.
  void onActivate() override;
  /// First start only: records the home point.
  void onStart() override;
  /// Outward slide until moveDistance is reached, then back to the home point (closer than 0.01).
  void onUpdate() override;

  static constexpr double kCutOff = 1.0;
  static constexpr float kHomeDistance = 0.01f;

 protected:
  /// The outward direction in world space, from the object's own axes.
  virtual engine::Vec3 slideDirection() const = 0;

 private:
  engine::Routine EndPoint();
};

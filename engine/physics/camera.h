#pragma once
// A perspective camera: its object's transform looks along +Z. The renderer draws through the
// main camera with exactly the projection given here, so a screen point maps to the ray the
// player sees under the pointer.
#include "engine/behaviour.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction;  ///< unit length
};

class Camera : public Behaviour {
 public:
  Camera() : Behaviour(NoFrameCalls{}) {}
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Color background{0.2f, 0.2f, 0.25f, 1.0f};

  /// The camera tagged "MainCamera", else the first active camera; null when there is none.
  static Camera* main(Runtime& rt);

  /// View matrix (world to camera, right-handed GL convention: the camera looks down -Z in view space).
  Mat4 viewMatrix() const;
  /// GL projection for a viewport of the given aspect (width / height).
  Mat4 projectionMatrix(float aspect) const;
  /// Ray from the near plane through a screen point (pixels, origin bottom-left) of a screen of `screenSize`.
  Ray screenPointToRay(Vec2 screen, Vec2 screenSize) const;
  /// Screen point (pixels, origin bottom-left) of a world point; z is the distance along the view axis.
  Vec3 worldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
};

}  // namespace engine

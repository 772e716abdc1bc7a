#include "engine/physics/camera.h"

#include <cmath>

#include "engine/runtime.h"

namespace engine {

namespace {

// World axes are +X right, +Y up, +Z forward; GL view space looks down -Z.
const Mat4 kFlipZ = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));

float safeAspect(float aspect) { return aspect > kNearZero ? aspect : kNearZero; }

}  // namespace

Camera* Camera::main(Runtime& rt) {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  rt.forEachActiveObject([&](Object& o) {
    for (auto& b : o.behaviours()) {
      auto* cam = dynamic_cast<Camera*>(b.get());
      if (!cam || !cam->activeAndEnabled()) continue;
      if (!first) first = cam;
      if (o.compareTag("MainCamera")) {
        tagged = cam;
        return false;
      }
    }
    return true;
  });
  return tagged ? tagged : first;
}

Mat4 Camera::viewMatrix() const {
  // Inverse of the rigid world transform: transpose of the rotation, then the moved origin.
  Mat4 inv = glm::mat4_cast(glm::conjugate(transform().rotation()));
  inv = glm::translate(inv, -transform().position());
  return kFlipZ * inv;
}

Mat4 Camera::projectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), safeAspect(aspect), nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 screen, Vec2 screenSize) const {
  // The inverse of projectionMatrix * viewMatrix for a point of the near plane, worked out by hand.
  float aspect = safeAspect(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f);
  Vec2 ndc = screenSize.x > 0 && screenSize.y > 0 ? screen / screenSize * 2.0f - 1.0f : Vec2(0);
  float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  Vec3 local(ndc.x * t * aspect, ndc.y * t, 1.0f);  // in the camera object's frame, at depth 1
  Quat rot = transform().rotation();
  Vec3 dir = rot * local;
  return {transform().position() + dir * nearClip, glm::normalize(dir)};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, Vec2 screenSize) const {
  float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  Vec4 view = viewMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix(aspect) * view;
  Vec2 ndc = clip.w != 0 ? Vec2(clip) / clip.w : Vec2(0);
  return {(ndc + 1.0f) * 0.5f * screenSize, -view.z};
}

}  // namespace engine

/*
 * Projects a car's world position onto the canvas each frame and places the hand there, plus an
 * offset and a periodic dip. Activation restarts the tap's clock and places the hand at once.
 */
#include "ui/tutorial_pointer.h"

#include <cmath>

#include "engine/object.h"
#include "engine/physics/camera.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

void TutorialPointer::onActivate() {
  age_ = 0;
  object().setAmbient(true);
  onUpdate();
}

void TutorialPointer::onDeactivate() { object().setAmbient(false); }

bool TutorialPointer::targetOnCanvas(engine::Vec2& out) const {
  engine::Object* car = runtime().find(targetPath);
  engine::Camera* camera = engine::Camera::main(runtime());
  auto* canvas = object().getInParents<engine::Canvas>();
  if (!car || !car->activeInHierarchy() || !camera || !canvas) return false;
  engine::Vec3 screen = camera->worldToScreenPoint(car->transform().position(), runtime().screenSize());
  // Behind the camera a point still projects, but to a meaningless place.
  if (screen.z <= 0) return false;
  // The hand's parent fills the canvas, so its anchored position is measured from the centre.
  out = canvas->screenToCanvas(engine::Vec2(screen)) - canvas->rect().size() * 0.5f;
  return true;
}

void TutorialPointer::onUpdate() {
  age_ += deltaTime();
  engine::Vec2 car;
  if (!targetOnCanvas(car)) return;
  // A tap: a quick dip towards the car, a slow lift.
  float phase = std::fmod(age_, period) / period;
  // With period 0.9, press climbs from 0 to 1 in 0.27 s and falls back over 0.63 s; both branches
  // give 1 where they meet, so nothing jumps.
  float press = phase < 0.3f ? std::sin(phase / 0.3f * 1.5707963f) : std::cos((phase - 0.3f) / 0.7f * 1.5707963f);
  // The offset leads from car to hand, so its negation leads back; a zero vector cannot be
  // normalized, hence the fixed direction.
  engine::Vec2 toCar = glm::length(offset) > 0 ? -glm::normalize(offset) : engine::Vec2(0, 1);
  object().require<engine::RectTransform>().anchoredPosition = car + offset + toCar * (dip * press);
}

void registerTutorialPointer(engine::TypeRegistry& registry) {
  registry.add<TutorialPointer>("TutorialPointer")
      .field("targetPath", &TutorialPointer::targetPath)
      .field("offset", &TutorialPointer::offset)
      .field("period", &TutorialPointer::period)
      .field("dip", &TutorialPointer::dip);
}

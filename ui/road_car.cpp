/*
 * Moves a UI element sideways by frame time and wraps it around its parent's width.
 */
#include "ui/road_car.h"

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui/rect_transform.h"

void RoadCar::onCreate() { object().setAmbient(true); }

void RoadCar::onUpdate() {
  auto& rect = object().require<engine::RectTransform>();
  auto* parent = object().parent() ? object().parent()->get<engine::RectTransform>() : nullptr;
  if (!parent) return;
  const float road = parent->rect().width;
  const float half = rect.sizeDelta.x / 2;
  float& x = rect.anchoredPosition.x;
  x += speed * deltaTime();
  // With a road 800 wide and a car 100 wide, x runs to 850, then restarts at -50, both just out of
  // sight.
  if (speed > 0 && x - half > road) x = -half;
  if (speed < 0 && x + half < 0) x = road + half;
}

void registerRoadCar(engine::TypeRegistry& registry) { registry.add<RoadCar>("RoadCar").field("speed", &RoadCar::speed); }

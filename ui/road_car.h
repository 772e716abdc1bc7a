#pragma once
// `RoadCar`: a car of the menu's road drawing that drives along it. It sits on a UI element whose
// anchors are on its parent's left edge; it moves by `speed` reference units a second (negative:
// to the left) and, once fully off one side of the parent, comes back in from the other. It never
// stops, so its object is marked as ambient motion (drawn at a lower rate).
#include "engine/behaviour.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class RoadCar : public engine::Behaviour {
 public:
  float speed = 160;

  void onCreate() override;
  void onUpdate() override;
};

/// Registers "RoadCar" with its field speed.
void registerRoadCar(engine::TypeRegistry& registry);

/*
 * Writes the count of remaining cars into a label on each activation, with its own wording for
 * exactly one car; without a lot manager the label keeps its text.
 */
#include "ui/failed_cars_left.h"

#include "engine/registry.h"
#include "engine/ui/text.h"
#include "gameplay/vexlot_manager.h"

std::string FailedCarsLeft::lineFor(int32_t left) {
  if (left == 1) return "1 car is still in the lot. Try again?";
  return std::to_string(left) + " cars are still in the lot. Try again?";
}

void FailedCarsLeft::onActivate() {
  if (!VexlotManager::instance) return;
  label->setText(lineFor(VexlotManager::instance->carsLeft()));
}

void registerFailedCarsLeft(engine::TypeRegistry& registry) {
  registry.add<FailedCarsLeft>("FailedCarsLeft").field("label", &FailedCarsLeft::label);
}

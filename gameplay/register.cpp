/*
 * Runs the registration function of each gameplay behaviour in turn on one type registry, then
 * adds the level generator.
 */
#include "gameplay/register.h"

#include "engine/registry.h"
#include "gameplay/car_controller.h"
#include "gameplay/car_impact.h"
#include "gameplay/coin_handler.h"
#include "gameplay/disabler.h"
#include "gameplay/level_content.h"
#include "gameplay/level_file.h"
#include "gameplay/lot_camera.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"

void registerGameplay(engine::TypeRegistry& registry) {
  registerCarController(registry);
  registerCarImpact(registry);
  registerVexlotManager(registry);
  registerVexlotLevelManager(registry);
  registerPingPongNudges(registry);
  registerCoinHandler(registry);
  registerDisabler(registry);
  registerLevelContent(registry);
  registerLotCamera(registry);
  // Takes no registry because a generator is not a component type; calling registerGameplay for a
  // second registry therefore repeats this registration too.
  registerLevelGenerator();
}

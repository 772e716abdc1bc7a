/*
 * Publishes the started level's manager and shows its starting move budget, which VexlotManager
 * then lowers and redraws on each car tap.
 */
#include "gameplay/vexlot_level_manager.h"

#include <string>

#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/ui/text.h"
#include "gameplay/level_screen.h"
#include "state/constantss.h"

engine::Ref<VexlotLevelManager> VexlotLevelManager::instance;

void VexlotLevelManager::onStart() {
  // Set ahead of the screen check, so the budget and confetti can be reached through it even when
  // no level screen is live.
  instance = this;
  if (!LevelScreen::current) return;
  LevelScreen& screen = *LevelScreen::current;
  screen.movesHolder().setActive(true);
  screen.movesLabel().setText(std::to_string(MoveToComplete));
  log("moves" + std::to_string(MoveToComplete));
  if (prefs().getInt(Constantss::kLevel1) == kDoubleRoadLevel) screen.doubleRoadPanel().setActive(true);
}

void registerVexlotLevelManager(engine::TypeRegistry& registry) {
  registry.add<VexlotLevelManager>("VexlotLevelManager")
      .field("ParticleConfetti", &VexlotLevelManager::ParticleConfetti)
      .field("MoveToComplete", &VexlotLevelManager::MoveToComplete);
}

#include "gameplay/vexlot_level_manager.h"

#include <string>

#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/ui/text.h"
#include "ui/constantss.h"
#include "ui/vexlot_ui_manager.h"

engine::Ref<VexlotLevelManager> VexlotLevelManager::instance;

void VexlotLevelManager::onStart() {
  instance = this;
  if (!VexlotUiManager::instance) return;
  VexlotUiManager& ui = *VexlotUiManager::instance;
  ui.moveTextParent->setActive(true);
  ui.moveText->setText(std::to_string(MoveToComplete));
  log("moves" + std::to_string(MoveToComplete));
  if (prefs().getInt(Constantss::kLevel1) == kDoubleRoadLevel) ui.doubleRoadMapPanel->setActive(true);
}

void registerVexlotLevelManager(engine::TypeRegistry& registry) {
  registry.add<VexlotLevelManager>("VexlotLevelManager")
      .field("ParticleConfetti", &VexlotLevelManager::ParticleConfetti)
      .field("MoveToComplete", &VexlotLevelManager::MoveToComplete);
}

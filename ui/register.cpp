#include "ui/register.h"

#include "state/reward_pref.h"
#include "ui/level_hint.h"
#include "ui/vexlot_ui_manager.h"

void registerUiScreens(engine::TypeRegistry& registry) {
  registerVexlotUiManager(registry);
  registerRewardPref(registry);
  registerLevelHint(registry);
}

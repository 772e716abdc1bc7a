/*
 * Passes one registry to seven register functions in turn, so a single call adds these behaviours;
 * a further one needs its own line in the body.
 */
#include "ui/register.h"

#include "state/reward_pref.h"
#include "ui/complete_fanfare.h"
#include "ui/failed_cars_left.h"
#include "ui/tutorial_card_area.h"
#include "ui/tutorial_pointer.h"
#include "ui/level_hint.h"
#include "ui/vexlot_ui_manager.h"

void registerUiScreens(engine::TypeRegistry& registry) {
  registerVexlotUiManager(registry);
  registerRewardPref(registry);
  registerCompleteFanfare(registry);
  registerFailedCarsLeft(registry);
  registerTutorialPointer(registry);
  registerTutorialCardArea(registry);
  registerLevelHint(registry);
}

/*
 * Passes one registry to the register function of each menu and reward behaviour, RoadCar and
 * LockedLevel among them, then sets up the level button generators.
 */
#include "ui/menu_register.h"

#include "ui/level_buttons.h"
#include "ui/locked_level.h"
#include "ui/pointer_sweep.h"
#include "ui/rewarded_video_adz.h"
#include "ui/road_car.h"
#include "ui/scroller_handler.h"
#include "ui/vx_menu_manager.h"
#include "ui/watch_video_handler.h"
#include "ui/x_reward_slider.h"

void registerMenuScreens(engine::TypeRegistry& registry) {
  registerVXMenuManager(registry);
  registerScrollerHandler(registry);
  registerRewardedVideoAdz(registry);
  registerWatchVideoHandler(registry);
  registerPointerSweep(registry);
  registerXRewardSlider(registry);
  registerRoadCar(registry);
  registerLockedLevel(registry);
  // The generators take no registry argument, unlike the behaviours above.
  registerLevelButtonGenerators();
}

/*
 * Hides its own panel a short while after each activation and passes an earned coin reward on to
 * the level screen.
 */
#include "ui/watch_video_handler.h"

#include "engine/registry.h"
#include "ui/vexlot_ui_manager.h"

engine::Ref<WatchVideoHandler> WatchVideoHandler::instance;

void WatchVideoHandler::onStart() { instance = this; }

void WatchVideoHandler::onActivate() { startRoutine(hideLater()); }

engine::Routine WatchVideoHandler::hideLater() {
  co_await engine::wait(3);
  co_await engine::wait(0.2);
  object().setActive(false);
}

void WatchVideoHandler::GiveReward() {
  // Without a live level screen the reward call is dropped and nothing is kept for later.
  if (VexlotUiManager::instance) VexlotUiManager::instance->OnWatchVideoReward();
}

void registerWatchVideoHandler(engine::TypeRegistry& registry) {
  registry.add<WatchVideoHandler>("WatchVideoHandler").method("GiveReward", &WatchVideoHandler::GiveReward);
}

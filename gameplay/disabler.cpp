/*
 * Each activation starts a routine that waits and then deactivates the object which owns it.
 */
#include "gameplay/disabler.h"

#include "engine/registry.h"

void Disabler::onActivate() { startRoutine(closeLater()); }

engine::Routine Disabler::closeLater() {
  co_await engine::wait(timeToClose);
  object().setActive(false);
}

void registerDisabler(engine::TypeRegistry& registry) {
  registry.add<Disabler>("Disabler").field("timeToClose", &Disabler::timeToClose);
}

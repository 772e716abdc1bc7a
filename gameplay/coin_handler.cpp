/*
 * Shows child 0 when a contact with the player ends, then leaves a routine to hide it, so the
 * contact call returns without waiting.
 */
#include "gameplay/coin_handler.h"

#include "engine/contact.h"
#include "engine/registry.h"

void CoinHandler::onContactEnd(const engine::Contact& contact) {
  if (!contact.other().compareTag("Player")) return;
  object().child(0).setActive(true);
  startRoutine(hideEffect());
}

engine::Routine CoinHandler::hideEffect() {
  co_await engine::wait(kShowSeconds);
  object().child(0).setActive(false);
}

void registerCoinHandler(engine::TypeRegistry& registry) { registry.add<CoinHandler>("CoinHandler"); }

/*
 * Registers the abstract ad manager type and exposes its show and hide wrappers to buttons.
 */
#include "ads/mediation_handler.h"

#include "engine/registry.h"

void registerMediationHandler(engine::TypeRegistry& registry) {
  // The casts pick the int overloads, since ShowSbanner and ShowMbanner also accept an AdPosition.
  registry.add<MediationHandler>("MediationHandler")
      .method("ShowSbanner", static_cast<void (MediationHandler::*)(int)>(&MediationHandler::ShowSbanner))
      .method("ShowMbanner", static_cast<void (MediationHandler::*)(int)>(&MediationHandler::ShowMbanner))
      .method("hideSmallBanner", &MediationHandler::hideSmallBanner)
      .method("hideMediumBanner", &MediationHandler::hideMediumBanner);
}

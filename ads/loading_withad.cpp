/*
 * Shows a medium rectangle while its object is active, looking the manager up again on each
 * activation and reusing that reference for the hide on deactivation.
 */
#include "ads/loading_withad.h"

#include "ads/ad_conditions.h"
#include "engine/registry.h"
#include "engine/runtime.h"

void Loading_withad::onActivate() {
  mediation_ = runtime().findObjectOfType<MediationHandler>();
  if (mediation_ && adsOnline(*this)) mediation_->ShowMediumBanner(AdPosition::Top);
}

void Loading_withad::onDeactivate() {
  if (mediation_ && adsOnline(*this)) mediation_->HideMediumBannerEvent();
}

void registerLoading_withad(engine::TypeRegistry& registry) { registry.add<Loading_withad>("Loading_withad"); }

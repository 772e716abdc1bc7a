/*
 * Asks for an interstitial as its object turns off, using only the manager found on that same
 * object at creation.
 */
#include "ads/load_interstitial.h"

#include "ads/ad_conditions.h"
#include "engine/registry.h"

void LoadInterstitial::onCreate() { mediation_ = object().get<MediationHandler>(); }

void LoadInterstitial::onDeactivate() {
  if (mediation_ && adsOnline(*this) && adsOn(*this)) mediation_->LoadInterstitial();
}

void registerLoadInterstitial(engine::TypeRegistry& registry) { registry.add<LoadInterstitial>("LoadInterstitial"); }

/*
 * Ties the small banner to its object's active state: turning on shows a ready banner or requests
 * one, turning off hides it.
 */
#include "ads/banner_adz.h"

#include "ads/ad_conditions.h"
#include "engine/registry.h"
#include "engine/runtime.h"

void BannerAdz::onCreate() { mediation_ = runtime().findObjectOfType<MediationHandler>(); }

void BannerAdz::onActivate() {
  if (!mediation_ || !adsOn(*this)) return;
  // Asked once for both branches; a ready banner while offline triggers neither.
  bool ready = mediation_->IsSmallBannerReady();
  if (ready && adsOnline(*this))
    mediation_->ShowSmallBanner(AdPosition::Bottom);
  else if (!ready)
    mediation_->LoadSmallBanner();
}

void BannerAdz::onDeactivate() {
  if (mediation_) mediation_->HideSmallBannerEvent();
}

void registerBannerAdz(engine::TypeRegistry& registry) { registry.add<BannerAdz>("BannerAdz"); }

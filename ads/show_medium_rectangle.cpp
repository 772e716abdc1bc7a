/*
 * Shows a medium rectangle on activation and hides it on deactivation, using the manager found at
 * creation.
 */
#include "ads/show_medium_rectangle.h"

#include "ads/ad_conditions.h"
#include "engine/registry.h"
#include "engine/runtime.h"

void ShowMediumRectangle::onCreate() { mediation_ = runtime().findObjectOfType<MediationHandler>(); }

void ShowMediumRectangle::onActivate() {
  if (mediation_ && adsOnline(*this) && adsOn(*this) && mediation_->IsMediumBannerReady() && IsShowMedium)
    mediation_->ShowMediumBanner(AdPosition::Bottom);
}

void ShowMediumRectangle::onDeactivate() {
  // Hiding skips the conditions for showing, so a rectangle already up still goes away if the
  // device went offline or ads were turned off meanwhile.
  if (mediation_) mediation_->HideMediumBannerEvent();
}

void registerShowMediumRectangle(engine::TypeRegistry& registry) {
  registry.add<ShowMediumRectangle>("ShowMediumRectangle").field("IsShowMedium", &ShowMediumRectangle::IsShowMedium);
}

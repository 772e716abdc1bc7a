/*
 * Ties interstitials to an object's active state. Activation shows a ready one or requests one and
 * sets Go_, which lets a later ShowInterStitial() call do the showing. The manager is looked up
 * once at creation, and without it the calls do nothing.
 */
#include "ads/show_admob_interstitial_ad.h"

#include "ads/ad_conditions.h"
#include "engine/registry.h"
#include "engine/runtime.h"

void Show_Admob_InterstitialAd::onCreate() { mediation_ = runtime().findObjectOfType<MediationHandler>(); }

void Show_Admob_InterstitialAd::onActivate() {
  if (!mediation_ || !adsOnline(*this) || !adsOn(*this)) return;
  if (mediation_->IsInterstitialAdReady()) {
    mediation_->ShowInterstitial();
  } else {
    mediation_->LoadInterstitial();
    Go_ = true;
  }
}

void Show_Admob_InterstitialAd::ShowInterStitial() {
  if (mediation_ && adsOnline(*this) && Go_) mediation_->ShowInterstitial();
}

void Show_Admob_InterstitialAd::onDeactivate() {
  // Requests ahead, so that the next activation has a chance of finding an interstitial ready.
  if (mediation_ && adsOnline(*this) && adsOn(*this)) mediation_->LoadInterstitial();
}

void registerShow_Admob_InterstitialAd(engine::TypeRegistry& registry) {
  registry.add<Show_Admob_InterstitialAd>("Show_Admob_InterstitialAd")
      .field("IsInterstitalLoad", &Show_Admob_InterstitialAd::IsInterstitalLoad)
      .method("ShowInterStitial", &Show_Admob_InterstitialAd::ShowInterStitial);
}

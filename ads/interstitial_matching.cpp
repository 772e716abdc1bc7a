/*
 * Fills a bar while an interstitial is fetched, then asks for the ad and closes the panel.
 * Activation prepares the countdown and each late update advances it; Loading_Time carries over
 * between openings, so the end of a countdown puts the slow value back for the next one.
 */
#include "ads/interstitial_matching.h"

#include "ads/ad_conditions.h"
#include "ads/countdown.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

engine::Ref<InterstitialMatching> InterstitialMatching::ins;

void InterstitialMatching::onActivate() {
  ins = this;
  runtime().setTimeScale(1);
  mediation_ = runtime().findObjectOfType<MediationHandler>();
  if (!adsOnline(*this)) {
    object().setActive(false);
    return;
  }
  // Cleared before the early return below, or the bar would not move on a second opening.
  once = false;
  if (mediation_ && !mediation_->IsInterstitialAdReady()) {
    mediation_->LoadInterstitial();
    return;
  }
  Loading_Time = 9;
}

void InterstitialMatching::onLateUpdate() {
  if (once) return;
  if (!stepCountdown(*SliderBar, *loadingTxt, deltaTime(), Loading_Time, kInterstitialMatchingLabel)) return;
  once = true;
  // Checked again because the manager or the connection may have gone while the bar was filling.
  if (mediation_ && adsOnline(*this)) mediation_->ShowInterstitial();
  SliderBar->setValue(0);
  loadingTxt->setText(std::string(kCountdownEndLabel));
  Loading_Time = 1.2f;
  object().setActive(false);
}

void registerInterstitialMatching(engine::TypeRegistry& registry) {
  registry.add<InterstitialMatching>("InterstitialMatching")
      .field("SliderBar", &InterstitialMatching::SliderBar)
      .field("loadingTxt", &InterstitialMatching::loadingTxt)
      .field("Loading_Time", &InterstitialMatching::Loading_Time);
}

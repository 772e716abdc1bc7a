/*
 * Runs a loading panel from activation to close: onActivate requests or shows ads and may raise
 * the bar speed, onLateUpdate fills the bar and switches the object off, and onDeactivate clears
 * the pause flag and may hide the rectangle. The flag once stops the countdown after it has ended,
 * and Loading_Time lasts across openings until a finished countdown resets it.
 */
#include "ads/loading_delay.h"

#include "ads/ad_conditions.h"
#include "ads/countdown.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

engine::Ref<LoadingDelay> LoadingDelay::Ins;

void LoadingDelay::onCreate() { runtime().setTimeScale(1); }

void LoadingDelay::onActivate() {
  Ins = this;
  runtime().setTimeScale(1);
  prefs().setInt(Constantss::kNotPause, 1);
  mediation_ = runtime().findObjectOfType<MediationHandler>();
  // Cleared ahead of the early return, so the countdown also runs without a manager or a
  // connection.
  once = false;
  if (!mediation_ || !adsOnline(*this)) return;
  if (IsInterstitial) {
    // A ready ad shortens the wait: at 5 the bar gains 0.5 per second of game time, against 0.12
    // at 1.2.
    bool ready = mediation_->IsInterstitialAdReady();
    if (!ready && adsOn(*this) && prefs().getInt(Constantss::kFirstTime) == 1)
      mediation_->LoadInterstitial();
    else if (ready)
      Loading_Time = 5;
  }
  if (IsMediumRactangle && adsOn(*this)) {
    if (mediation_->IsMediumBannerReady())
      mediation_->ShowMediumBanner(AdPosition::BottomLeft);
    else
      mediation_->LoadMediumBanner();
  }
}

void LoadingDelay::onLateUpdate() {
  // With ads removed the panel closes on its first late update, without filling the bar.
  if (once || prefs().getInt(Constantss::kRemoveAds) == 1) {
    once = true;
    object().setActive(false);
    return;
  }
  if (!stepCountdown(*SliderBar, *loadingText, deltaTime(), Loading_Time, kLoadingDelayLabel)) return;
  // The helper's condition includes the manager check, so the reference is only used when present.
  if (showsInterstitialAtEnd()) mediation_->ShowInterstitial();
  once = true;
  SliderBar->setValue(0);
  loadingText->setText(std::string(kCountdownEndLabel));
  Loading_Time = 1.2f;
  object().setActive(false);
}

void LoadingDelay::onDeactivate() {
  runtime().setTimeScale(1);
  if (mediation_ && adsOnline(*this) && IsMediumRactangle && !IsMediumOnPanel) mediation_->HideMediumBannerEvent();
  prefs().setInt(Constantss::kNotPause, 0);
}

bool LoadingDelay::showsInterstitialAtEnd() const {
  return mediation_ && adsOnline(*this) && IsInterstitial && adsOn(*this) &&
         prefs().getInt(Constantss::kFirstTime) == 1;
}

void registerLoadingDelay(engine::TypeRegistry& registry) {
  registry.add<LoadingDelay>("LoadingDelay")
      .field("SliderBar", &LoadingDelay::SliderBar)
      .field("loadingText", &LoadingDelay::loadingText)
      .field("IsMediumRactangle", &LoadingDelay::IsMediumRactangle)
      .field("IsMediumOnPanel", &LoadingDelay::IsMediumOnPanel)
      .field("IsInterstitial", &LoadingDelay::IsInterstitial)
      .field("Loading_Time", &LoadingDelay::Loading_Time);
}

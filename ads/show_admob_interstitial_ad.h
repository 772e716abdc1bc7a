#pragma once
// `Show_Admob_InterstitialAd`: an interstitial when its object is activated, and the next one
// requested when it is deactivated.
// Created: finds the ad manager (once).
// Activated, with the manager present, the device online and ads on: ShowInterstitial when one
//   is ready; otherwise LoadInterstitial and `Go` is set (and never cleared).
// ShowInterStitial(): for a button or an animation event; with the manager present, the device
//   online and `Go` set, ShowInterstitial.
// Deactivated, with the manager present, the device online and ads on: LoadInterstitial.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class Show_Admob_InterstitialAd : public engine::Behaviour {
 public:
  /// Editor field; the behaviour's logic does not read it.
  bool IsInterstitalLoad = false;

  /// Shows the interstitial requested at activation (see above).
  void ShowInterStitial();

  /// An interstitial was requested at an activation because none was ready.
  bool Go() const { return Go_; }
  /// The ad manager found at creation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
  bool Go_ = false;
};

/// Registers "Show_Admob_InterstitialAd" with its field "IsInterstitalLoad" and its button method
/// "ShowInterStitial".
void registerShow_Admob_InterstitialAd(engine::TypeRegistry& registry);

#pragma once
// `LoadingDelay`: a loading panel that fills its bar, may end in an interstitial and may carry a
// medium rectangle while it is open.
//
// Created: time scale 1.
// Activated: publishes `Ins`, time scale 1, "NotPause" = 1, finds the ad manager, clears `once`.
//   With the manager present and the device online:
//   - IsInterstitial: with no interstitial ready, ads on and "FirstTIme" 1, requests one;
//     with one ready, sets Loading_Time to 5 (also with ads off or before "FirstTIme" is 1).
//   - IsMediumRactangle (ads on): shows the ready rectangle at BottomLeft, or requests one.
// Late every frame: with `once` set or "RemoveAds" 1, sets `once` and switches its object off
//   (bar, label and Loading_Time untouched). Otherwise one countdown step with
//   "<size=25>{0}%</size>"; when the bar is full: ShowInterstitial when the manager is present,
//   the device online, IsInterstitial set, ads on and "FirstTIme" 1 (readiness is not asked);
//   then `once`, bar 0, label "0", Loading_Time 1.2, object off.
// Deactivated: time scale 1; HideMediumBannerEvent when the manager is present, the device
//   online, IsMediumRactangle set and IsMediumOnPanel not; "NotPause" = 0.
// Without an ad manager the countdown runs to its end and closes without an ad.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

class LoadingDelay : public engine::Behaviour {
 public:
  /// The instance activated last; stays set after it is switched off.
  static engine::Ref<LoadingDelay> Ins;

  /// The countdown has ended (or the panel closed for "RemoveAds").
  bool once = false;
  // ---- editor fields
  engine::Ref<engine::Slider> SliderBar;  ///< the progress bar, 0..1
  engine::Ref<engine::Text> loadingText;  ///< the percent label
  bool IsMediumRactangle = false;         ///< show, or request, a medium rectangle while open
  bool IsMediumOnPanel = false;           ///< leave the medium rectangle up when the panel closes
  bool IsInterstitial = false;            ///< end the countdown with an interstitial
  float Loading_Time = 1.2f;              ///< speed factor of the bar; kept across openings

  /// The ad manager found at the last activation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onCreate() override;
  void onActivate() override;
  void onLateUpdate() override;
  void onDeactivate() override;

 private:
  bool showsInterstitialAtEnd() const;
  engine::Ref<MediationHandler> mediation_;
};

/// Registers "LoadingDelay" with its editor fields under their names.
void registerLoadingDelay(engine::TypeRegistry& registry);

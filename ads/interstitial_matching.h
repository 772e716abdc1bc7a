#pragma once
// `InterstitialMatching`: a loading panel whose bar waits for an interstitial and ends with it.
//
// Activated: publishes `ins`, time scale 1, finds the ad manager. Offline: switches its object
//   off at once (Loading_Time unchanged). Online: clears `once`; with the manager present and no
//   interstitial ready, requests one and lets the bar crawl at the current Loading_Time until the
//   manager raises it to 8 on a successful load; otherwise (one ready, or no manager) Loading_Time
//   becomes 9.
// Late every frame while `once` is clear: one countdown step with "<size=150>{0}%</size>"; when
//   the bar is full: `once`, ShowInterstitial when the manager is present and the device online
//   (the manager's own gates decide), bar 0, label "0", Loading_Time 1.2, object off.
// No deactivation step; "NotPause" is not touched.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

class InterstitialMatching : public engine::Behaviour {
 public:
  /// The instance activated last. The ad manager writes 8 into its Loading_Time when an
  /// interstitial has loaded and `ins` is still live (active or not).
  static engine::Ref<InterstitialMatching> ins;

  // ---- editor fields
  engine::Ref<engine::Slider> SliderBar;  ///< the progress bar, 0..1
  engine::Ref<engine::Text> loadingTxt;   ///< the percent label
  float Loading_Time = 1.2f;              ///< speed factor of the bar; kept across openings

  /// The countdown has ended.
  bool once = false;

  /// The ad manager found at the last activation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onActivate() override;
  void onLateUpdate() override;

 private:
  engine::Ref<MediationHandler> mediation_;
};

/// Registers "InterstitialMatching" with its editor fields under their names.
void registerInterstitialMatching(engine::TypeRegistry& registry);

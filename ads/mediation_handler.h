#pragma once
// `MediationHandler`: the one way screens reach ads, and the ad state the whole game shares.
//
// Screens never talk to an ad network. A screen that wants an ad finds the live
// `MediationHandler` among the loaded scene objects (runtime.findObjectOfType, each time it needs
// one, never the implementation's own static reference), keeps it in an engine::Ref and calls the
// operations below. With no such behaviour loaded, a screen takes its no-manager path.
//
// The ad manager (the one implementation) derives from this class, overrides all fourteen
// operations, registers itself with `.inherits("MediationHandler")` after registerAdsTypes has
// run, survives scene loads, and handles every ad SDK callback on the main thread before it
// touches the shared state, the loading screens or a reward delegate.
//
// Contract of the operations, as callers may rely on it (what blocks each call is the
// implementation's business; a blocked call returns at once without effect and never throws):
//   - Readiness queries answer for now: true when that ad can be shown (rewarded, interstitial),
//     or when the last banner load succeeded (small, medium).
//   - Load requests ask for an ad when none is ready.
//   - Show requests never report failure; a caller that must know asks the readiness query first.
//   - ShowMediumBanner places the rectangle at the manager's own configured position and hides
//     the small banner; its position argument is accepted and not used. ShowSmallBanner uses it.
//   - HideMediumBannerEvent hides the rectangle and shows the small banner at the bottom.
//   - ShowRewardedVideo calls the delegate once per earned reward, on the main thread; a video
//     closed early, or none ready, never calls it.
#include "ads/ad_loading_status.h"
#include "ads/ad_position.h"
#include "ads/ad_type.h"
#include "ads/reward_user_delegate.h"
#include "engine/behaviour.h"

namespace engine {
class TypeRegistry;
}

class MediationHandler : public engine::Behaviour {
 public:
  using RewardUserDelegate = ::RewardUserDelegate;

  // ---- the shared ad state: one copy per process, never reset by scene loads
  static inline AdLoadingStatus iAdStatus = AdLoadingStatus::NotLoaded;
  /// A small-banner load is refused while this is Loading.
  static inline AdLoadingStatus smallBannerStatus = AdLoadingStatus::NotLoaded;
  /// No format maintains this one; it stays NotLoaded.
  static inline AdLoadingStatus smallAdaptiveBannerStatus = AdLoadingStatus::NotLoaded;
  /// No format maintains this one; it stays NotLoaded.
  static inline AdLoadingStatus smallSmartBannerStatus = AdLoadingStatus::NotLoaded;
  /// A medium-banner load is refused while this is Loading.
  static inline AdLoadingStatus mediumBannerStatus = AdLoadingStatus::NotLoaded;
  /// No format maintains this one; it stays NotLoaded.
  static inline AdLoadingStatus vAdStatus = AdLoadingStatus::NotLoaded;
  static inline AdLoadingStatus rAdStatus = AdLoadingStatus::NotLoaded;
  /// No format maintains this one; it stays NotLoaded.
  static inline AdLoadingStatus riAdStatus = AdLoadingStatus::NotLoaded;
  /// The global ads gate, written once when the ad manager is created. While NoAds, small
  /// banners, medium banners and app-open ads are neither loaded nor shown.
  static inline AdType adsStatus = AdType::NoAds;

  // ---- the fourteen operations, in the order of their slots
  virtual bool IsRewardedAdReady() = 0;
  virtual bool IsMediumBannerReady() = 0;
  virtual bool IsSmallBannerReady() = 0;
  virtual bool IsInterstitialAdReady() = 0;
  virtual void LoadSmallBanner() = 0;
  virtual void LoadMediumBanner() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadRewardedVideo() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowSmallBanner(AdPosition pos) = 0;
  virtual void ShowMediumBanner(AdPosition pos) = 0;
  virtual void HideSmallBannerEvent() = 0;
  virtual void HideMediumBannerEvent() = 0;
  virtual void ShowRewardedVideo(RewardUserDelegate delegate) = 0;

  // ---- wrappers: each forwards to its operation on this object and does nothing else
  void ShowSbanner(AdPosition pos) { ShowSmallBanner(pos); }
  void ShowMbanner(AdPosition pos) { ShowMediumBanner(pos); }
  /// For button bindings: pos is the number of an AdPosition.
  void ShowSbanner(int pos) { ShowSmallBanner(static_cast<AdPosition>(pos)); }
  /// For button bindings: pos is the number of an AdPosition.
  void ShowMbanner(int pos) { ShowMediumBanner(static_cast<AdPosition>(pos)); }
  void hideSmallBanner() { HideSmallBannerEvent(); }
  void hideMediumBanner() { HideMediumBannerEvent(); }

 protected:
  MediationHandler() = default;
};

/// Registers the abstract "MediationHandler" with its four wrappers as button methods
/// ("ShowSbanner" (int), "ShowMbanner" (int), "hideSmallBanner", "hideMediumBanner"), so an
/// implementation registered later with `.inherits("MediationHandler")` offers them too.
void registerMediationHandler(engine::TypeRegistry& registry);

#pragma once
// Registration of the advertising layer's behaviours with the type registry (called by app/lib).
namespace engine {
class TypeRegistry;
}

/// Registers, under their own names with their editor fields and button methods:
/// "MediationHandler" (abstract; an ad manager registered afterwards inherits its wrappers),
/// "PreferenceManager", "AdmobGA_Helper", and the placements "LoadingDelay",
/// "InterstitialMatching", "RewardedLoadingAds", "Loading_withad", "BannerAdz",
/// "ShowMediumRectangle", "Show_Admob_InterstitialAd", "LoadInterstitial".
/// Safe to call more than once.
void registerAdsTypes(engine::TypeRegistry& registry);

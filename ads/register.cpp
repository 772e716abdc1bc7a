/*
 * Hands one registry to the registration function of each advertising behaviour listed here, so
 * the caller needs a single call to make them known by name.
 */
#include "ads/register.h"

#include "ads/admob_ads_manager.h"
#include "ads/admob_ga_helper.h"
#include "ads/banner_adz.h"
#include "ads/interstitial_matching.h"
#include "ads/load_interstitial.h"
#include "ads/loading_delay.h"
#include "ads/loading_withad.h"
#include "ads/mediation_handler.h"
#include "ads/preference_manager.h"
#include "ads/rewarded_loading_ads.h"
#include "ads/show_admob_interstitial_ad.h"
#include "ads/show_medium_rectangle.h"

void registerAdsTypes(engine::TypeRegistry& registry) {
  // Must stay ahead of the ad manager on the next line, which takes over the wrappers of a base
  // registered before it.
  registerMediationHandler(registry);
  registerAdmobAdsManager(registry);
  registerPreferenceManager(registry);
  registerAdmobGAHelper(registry);
  registerLoadingDelay(registry);
  registerInterstitialMatching(registry);
  registerRewardedLoadingAds(registry);
  registerLoading_withad(registry);
  registerBannerAdz(registry);
  registerShowMediumRectangle(registry);
  registerShow_Admob_InterstitialAd(registry);
  registerLoadInterstitial(registry);
}

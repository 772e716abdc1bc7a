#pragma once
// `AdmobGAEvents`: the 168 named ad events, consecutive from 0 in the order listed.
// `AdmobGA_Helper::GA_Log` turns a value into its console line.
#include <cstdint>
#include <string_view>

/// The enumerators in order, for code that needs their names (X is called once per value).
#define VEXLOT_ADMOB_GA_EVENTS(X) \
  X(Initializing) X(Initialized) X(LoadInterstitialHighAd) X(LoadInterstitialMediumAd) \
  X(LoadInterstitialLowAd) X(LoadVideoAd_High_ECPM) X(LoadVideoAd_Medium_ECPM) \
  X(LoadVideoAd_Low_ECPM) X(LoadRewardedAd_H_Ecpm) X(LoadRewardedAd_M_Ecpm) \
  X(LoadRewardedAd_L_Ecpm) X(LoadRewardedInterstitialAd) X(InterstitialAdLoadedHigh) \
  X(InterstitialAdLoadedMedium) X(InterstitialAdLoadedLow) X(VideoAdLoaded_H_ECPM) \
  X(VideoAdLoaded_M_ECPM) X(VideoAdLoaded_L_ECPM) X(RewardedAdLoaded_H_Ecpm) \
  X(RewardedAdLoaded_M_Ecpm) X(RewardedAdLoaded_L_Ecpm) X(ShowInterstitialAdHigh) \
  X(ShowInterstitialAdMedium) X(ShowInterstitialAdLow) X(ShowVideoAd_H_ECPM) \
  X(ShowVideoAd_M_ECPM) X(ShowVideoAd_L_ECPM) X(ShowRewardedAd_H_Ecpm) X(ShowRewardedAd_M_Ecpm) \
  X(ShowRewardedAd_L_Ecpm) X(ShowRewardedInterstitialAd) X(InterstitialAdWillDisplayHigh) \
  X(InterstitialAdWillDisplayMedium) X(InterstitialAdWillDisplayLow) X(VideoAdWillDisplay_H_ECPM) \
  X(VideoAdWillDisplay_M_ECPM) X(VideoAdWillDisplay_L_ECPM) X(RewardedAdWillDisplay_H_Ecpm) \
  X(RewardedAdWillDisplay_M_Ecpm) X(RewardedAdWillDisplay_L_Ecpm) \
  X(RewardedInterstitialAdWillDisplay) X(InterstitialAdDisplayedHigh) \
  X(InterstitialAdDisplayedMedium) X(InterstitialAdDisplayedLow) X(VideoAdDisplayed_H_ECPM) \
  X(VideoAdDisplayed_M_ECPM) X(VideoAdDisplayed_L_ECPM) X(RewardedAdDisplayed_H_Ecpm) \
  X(RewardedAdDisplayed_M_Ecpm) X(RewardedAdDisplayed_L_Ecpm) X(RewardedInterstitialAdDisplayed) \
  X(InterstitialAdNoInventoryHigh) X(InterstitialAdNoInventoryMedium) \
  X(InterstitialAdNoInventorylow) X(VideoAdNoInventory_H_ECPM) X(VideoAdNoInventory_M_ECPM) \
  X(VideoAdNoInventory_L_ECPM) X(RewardedAdNoInventory_H_ECPM) X(RewardedAdNoInventory_M_ECPM) \
  X(RewardedAdNoInventory_L_ECPM) X(RewardedAdStarted_H_ECPM) X(RewardedAdStarted_M_ECPM) \
  X(RewardedAdStarted_L_ECPM) X(RewardedAdReward_H_ECPM) X(RewardedAdReward_M_ECPM) \
  X(RewardedAdReward_L_ECPM) X(RewardedInterstitialAdReward) X(InterstitialAdClicked) \
  X(VideoAdClicked) X(RewardedAdClicked) X(InterstitialAdClosed_High_ECPM) \
  X(InterstitialAdClosed_Medium_ECPM) X(InterstitialAdClosed_Low_ECPM) X(VideoAdClosed_High_ECPM) \
  X(VideoAdClosed_Medium_ECPM) X(VideoAdClosed_Low_ECPM) X(RewardedAdClosed_H_ECPM) \
  X(RewardedAdClosed_M_ECPM) X(RewardedAdClosed_L_ECPM) X(RewardedInterstitialAdClosed) \
  X(AdaptersInitialized) X(AdaptersNotInitialized) X(RewardedAdFailedToShow) \
  X(LoadSmallBanner_H_Ecpm) X(LoadSmallBanner_M_Ecpm) X(LoadSmallBanner_L_Ecpm) \
  X(LoadSmallAdaptiveBanner_H_Ecpm) X(LoadSmallAdaptiveBanner_M_Ecpm) \
  X(LoadSmallAdaptiveBanner_L_Ecpm) X(LoadSmallSmartBanner_H_Ecpm) X(LoadSmallSmartBanner_M_Ecpm) \
  X(LoadSmallSmartBanner_L_Ecpm) X(LoadMediumBanner_H_Ecpm) X(LoadMediumBanner_M_Ecpm) \
  X(LoadMediumBanner_L_Ecpm) X(ShowSmallBanner_H_Ecpm) X(ShowSmallBanner_M_Ecpm) \
  X(ShowSmallBanner_L_Ecpm) X(ShowSmallAdaptiveBanner_H_Ecpm) X(ShowSmallAdaptiveBanner_M_Ecpm) \
  X(ShowSmallAdaptiveBanner_L_Ecpm) X(ShowSmallSmartBanner_H_Ecpm) X(ShowSmallSmartBanner_M_Ecpm) \
  X(ShowSmallSmartBanner_L_Ecpm) X(ShowMediumBanner_H_Ecpm) X(ShowMediumBanner_M_Ecpm) \
  X(ShowMediumBanner_L_Ecpm) X(SmallBannerLoaded_H_Ecpm) X(SmallBannerLoaded_M_Ecpm) \
  X(SmallBannerLoaded_L_Ecpm) X(SmallAdaptiveBannerLoaded_H_Ecpm) \
  X(SmallAdaptiveBannerLoaded_M_Ecpm) X(SmallAdaptiveBannerLoaded_L_Ecpm) \
  X(SmallSmartBannerLoaded_H_Ecpm) X(SmallSmartBannerLoaded_M_Ecpm) \
  X(SmallSmartBannerLoaded_L_Ecpm) X(MediumBannerLoaded_H_Ecpm) X(MediumBannerLoaded_M_Ecpm) \
  X(MediumBannerLoaded_L_Ecpm) X(SmallBannerNoInventory_H_Ecpm) X(SmallBannerNoInventory_M_Ecpm) \
  X(SmallBannerNoInventory_L_Ecpm) X(SmallAdaptiveBannerNoInventory_H_Ecpm) \
  X(SmallAdaptiveBannerNoInventory_M_Ecpm) X(SmallAdaptiveBannerNoInventory_L_Ecpm) \
  X(SmallSmartBannerNoInventory_H_Ecpm) X(SmallSmartBannerNoInventory_M_Ecpm) \
  X(SmallSmartBannerNoInventory_L_Ecpm) X(MediumBannerNoInventory_H_Ecpm) \
  X(MediumBannerNoInventory_M_Ecpm) X(MediumBannerNoInventory_L_Ecpm) \
  X(SmallBannerDisplayed_H_Ecpm) X(SmallBannerDisplayed_M_Ecpm) X(SmallBannerDisplayed_L_Ecpm) \
  X(SmallAdaptiveBannerDisplayed_H_Ecpm) X(SmallAdaptiveBannerDisplayed_M_Ecpm) \
  X(SmallAdaptiveBannerDisplayed_L_Ecpm) X(SmallSmartBannerDisplayed_H_Ecpm) \
  X(SmallSmartBannerDisplayed_M_Ecpm) X(SmallSmartBannerDisplayed_L_Ecpm) \
  X(MediumBannerDisplayed_H_Ecpm) X(MediumBannerDisplayed_M_Ecpm) X(MediumBannerDisplayed_L_Ecpm) \
  X(SmallBannerClicked) X(SmallAdaptiveBannerClicked) X(SmallSmartBannerClicked) \
  X(MediumBannerClicked) X(SmallBannerClosed_H_Ecpm) X(SmallBannerClosed_M_Ecpm) \
  X(SmallBannerClosed_L_Ecpm) X(SmallAdaptiveBannerClosed_H_Ecpm) \
  X(SmallAdaptiveBannerClosed_M_Ecpm) X(SmallAdaptiveBannerClosed_L_Ecpm) \
  X(SmallSmartBannerClosed_H_Ecpm) X(SmallSmartBannerClosed_M_Ecpm) \
  X(SmallSmartBannerClosed_L_Ecpm) X(MediumBannerClosed_H_Ecpm) X(MediumBannerClosed_M_Ecpm) \
  X(MediumBannerClosed_L_Ecpm) X(SmallBannerOflline) X(InterstialOffline) X(RewardOFline) \
  X(LoadApp_Open_HighEcpm) X(LoadApp_Open_MediumEcpm) X(LoadApp_Open_LowEcpm) \
  X(ShowApp_Open_HighEcpm) X(ShowApp_Open_MediumEcpm) X(ShowApp_Open_LowEcpm)

enum class AdmobGAEvents : int32_t {
#define VEXLOT_ADMOB_GA_ENUMERATOR(name) name,
  VEXLOT_ADMOB_GA_EVENTS(VEXLOT_ADMOB_GA_ENUMERATOR)
#undef VEXLOT_ADMOB_GA_ENUMERATOR
};

/// Number of values; the last is ShowApp_Open_LowEcpm = 167.
inline constexpr int32_t kAdmobGAEventCount = 168;

static_assert(static_cast<int32_t>(AdmobGAEvents::AdaptersInitialized) == 80);
static_assert(static_cast<int32_t>(AdmobGAEvents::AdaptersNotInitialized) == 81);
static_assert(static_cast<int32_t>(AdmobGAEvents::InterstialOffline) == 160);
static_assert(static_cast<int32_t>(AdmobGAEvents::ShowApp_Open_LowEcpm) == kAdmobGAEventCount - 1);

/// The enumerator's own name ("LoadInterstitialHighAd"); empty for a value outside 0..167.
std::string_view enumeratorName(AdmobGAEvents value);

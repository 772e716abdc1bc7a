/*
 * One macro list feeds both the enumeration and the two lookup tables: the enum below expands each
 * row to its first argument, and admob_ga_events.cpp expands the same rows to text. Since these
 * expansions walk the rows in the same order, the number of a value is also its index in both
 * tables. The count constant is written by hand after the list, and compile-time checks tie it and
 * three other positions to the rows. At run time AdmobGA_Helper::GA_Log passes a value to
 * eventName and writes the text it gets back to the console.
 */
#pragma once
// `AdmobGAEvents`: the 168 named ad events, consecutive from 0 in the order listed, each beside
// the event name `AdmobGA_Helper::GA_Log` writes for it ("" where it writes none: the
// rewarded-interstitial values, a few rewarded tiers, the banner Clicked and Closed values,
// SmallBannerOflline, RewardOFline and the app-open values; InterstialOffline writes its own
// offline line instead).
#include <cstdint>
#include <string_view>

/// X(enumerator, event name) for every value, in order.
#define VEXLOT_ADMOB_GA_EVENTS(X) \
  X(Initializing, "Admob_Initializing") \
  X(Initialized, "Admob_Initialized") \
  X(LoadInterstitialHighAd, "Admob_iAd_Request_H_Ecpm") \
  X(LoadInterstitialMediumAd, "Admob_iAd_Request_M_Ecpm") \
  X(LoadInterstitialLowAd, "Admob_iAd_Request_L_Ecpm") \
  X(LoadVideoAd_High_ECPM, "Admob_vAd_Request_H_Ecpm") \
  X(LoadVideoAd_Medium_ECPM, "Admob_vAd_Request_M_Ecpm") \
  X(LoadVideoAd_Low_ECPM, "Admob_vAd_Request_L_Ecpm") \
  X(LoadRewardedAd_H_Ecpm, "Admob_rAd_Request_H_Ecpm") \
  X(LoadRewardedAd_M_Ecpm, "Admob_rAd_Request_M_Ecpm") \
  X(LoadRewardedAd_L_Ecpm, "Admob_rAd_Request_L_Ecpm") \
  X(LoadRewardedInterstitialAd, "") \
  X(InterstitialAdLoadedHigh, "Admob_iAd_Loaded_H_Ecpm") \
  X(InterstitialAdLoadedMedium, "Admob_iAd_Loaded_M_Ecpm") \
  X(InterstitialAdLoadedLow, "Admob_iAd_Loaded_L_Ecpm") \
  X(VideoAdLoaded_H_ECPM, "Admob_vAd_Loaded_H_ECPM") \
  X(VideoAdLoaded_M_ECPM, "Admob_vAd_Loaded_M_ECPM") \
  X(VideoAdLoaded_L_ECPM, "Admob_vAd_Loaded_L_ECPM") \
  X(RewardedAdLoaded_H_Ecpm, "Admob_rAd_Loaded_H_Ecpm") \
  X(RewardedAdLoaded_M_Ecpm, "") \
  X(RewardedAdLoaded_L_Ecpm, "") \
  X(ShowInterstitialAdHigh, "Admob_iAd_ShowCall_H_Ecpm") \
  X(ShowInterstitialAdMedium, "Admob_iAd_ShowCall_M_Ecpm") \
  X(ShowInterstitialAdLow, "Admob_iAd_ShowCall_L_Ecpm") \
  X(ShowVideoAd_H_ECPM, "Admob_vAd_ShowCall_H_Ecpm") \
  X(ShowVideoAd_M_ECPM, "Admob_vAd_ShowCall_M_Ecpm") \
  X(ShowVideoAd_L_ECPM, "Admob_vAd_ShowCall_L_Ecpm") \
  X(ShowRewardedAd_H_Ecpm, "Admob_rAd_ShowCall_H_Ecpm") \
  X(ShowRewardedAd_M_Ecpm, "Admob_rAd_ShowCall_M_Ecpm") \
  X(ShowRewardedAd_L_Ecpm, "Admob_rAd_ShowCall_L_Ecpm") \
  X(ShowRewardedInterstitialAd, "") \
  X(InterstitialAdWillDisplayHigh, "Admob_iAd_WillDisplay_H_Ecpm") \
  X(InterstitialAdWillDisplayMedium, "Admob_iAd_WillDisplay_M_Ecpm") \
  X(InterstitialAdWillDisplayLow, "Admob_iAd_WillDisplay_L_Ecpm") \
  X(VideoAdWillDisplay_H_ECPM, "Admob_vAd_WillDisplay_H_Ecpm") \
  X(VideoAdWillDisplay_M_ECPM, "Admob_vAd_WillDisplay_M_Ecpm") \
  X(VideoAdWillDisplay_L_ECPM, "Admob_vAd_WillDisplay_L_Ecpm") \
  X(RewardedAdWillDisplay_H_Ecpm, "Admob_rAd_WillDisplay_H_Ecpm") \
  X(RewardedAdWillDisplay_M_Ecpm, "Admob_rAd_WillDisplay_M_Ecpm") \
  X(RewardedAdWillDisplay_L_Ecpm, "Admob_rAd_WillDisplay_L_Ecpm") \
  X(RewardedInterstitialAdWillDisplay, "") \
  X(InterstitialAdDisplayedHigh, "Admob_iAd_Displayed_H_Ecpm") \
  X(InterstitialAdDisplayedMedium, "Admob_iAd_Displayed_M_Ecpm") \
  X(InterstitialAdDisplayedLow, "Admob_iAd_Displayed_L_Ecpm") \
  X(VideoAdDisplayed_H_ECPM, "Admob_vAd_Displayed_H_Ecpm") \
  X(VideoAdDisplayed_M_ECPM, "Admob_vAd_Displayed_M_Ecpm") \
  X(VideoAdDisplayed_L_ECPM, "Admob_vAd_Displayed_L_Ecpm") \
  X(RewardedAdDisplayed_H_Ecpm, "Admob_rAd_Displayed_H_Ecpm") \
  X(RewardedAdDisplayed_M_Ecpm, "Admob_rAd_Displayed_M_Ecpm") \
  X(RewardedAdDisplayed_L_Ecpm, "Admob_rAd_Displayed_L_Ecpm") \
  X(RewardedInterstitialAdDisplayed, "") \
  X(InterstitialAdNoInventoryHigh, "Admob_iAd_NoInventory_H_Ecpm") \
  X(InterstitialAdNoInventoryMedium, "Admob_iAd_NoInventory_M_Ecpm") \
  X(InterstitialAdNoInventorylow, "Admob_iAd_NoInventory_L_Ecpm") \
  X(VideoAdNoInventory_H_ECPM, "Admob_vAd_NoInventory_H_Ecpm") \
  X(VideoAdNoInventory_M_ECPM, "Admob_vAd_NoInventory_M_Ecpm") \
  X(VideoAdNoInventory_L_ECPM, "Admob_vAd_NoInventory_L_Ecpm") \
  X(RewardedAdNoInventory_H_ECPM, "Admob_rAd_NoInventory_H_Ecpm") \
  X(RewardedAdNoInventory_M_ECPM, "Admob_rAd_NoInventory_M_Ecpm") \
  X(RewardedAdNoInventory_L_ECPM, "Admob_rAd_NoInventory_L_Ecpm") \
  X(RewardedAdStarted_H_ECPM, "Admob_rAd_Started_H_Ecpm") \
  X(RewardedAdStarted_M_ECPM, "Admob_rAd_Started_M_Ecpm") \
  X(RewardedAdStarted_L_ECPM, "Admob_rAd_Started_L_Ecpm") \
  X(RewardedAdReward_H_ECPM, "Admob_rAd_Reward_H_Ecpm") \
  X(RewardedAdReward_M_ECPM, "Admob_rAd_Reward_M_Ecpm") \
  X(RewardedAdReward_L_ECPM, "") \
  X(RewardedInterstitialAdReward, "") \
  X(InterstitialAdClicked, "Admob_iAd_Clicked") \
  X(VideoAdClicked, "Admob_vAd_Clicked") \
  X(RewardedAdClicked, "Admob_rAd_Clicked") \
  X(InterstitialAdClosed_High_ECPM, "Admob_iAd_Closed_H_Ecpm") \
  X(InterstitialAdClosed_Medium_ECPM, "Admob_iAd_Closed_M_Ecpm") \
  X(InterstitialAdClosed_Low_ECPM, "Admob_iAd_Closed_L_Ecpm") \
  X(VideoAdClosed_High_ECPM, "Admob_vAd_Closed_H_Ecpm") \
  X(VideoAdClosed_Medium_ECPM, "Admob_vAd_Closed_M_Ecpm") \
  X(VideoAdClosed_Low_ECPM, "Admob_vAd_Closed_L_Ecpm") \
  X(RewardedAdClosed_H_ECPM, "Admob_rAd_Closed_H_Ecpm") \
  X(RewardedAdClosed_M_ECPM, "Admob_rAd_Closed_M_Ecpm") \
  X(RewardedAdClosed_L_ECPM, "Admob_rAd_Closed_L_Ecpm") \
  X(RewardedInterstitialAdClosed, "") \
  X(AdaptersInitialized, "Admob_Adapters_Initialized") \
  X(AdaptersNotInitialized, "Admob_Adapters_NotInitialized") \
  X(RewardedAdFailedToShow, "Admob_rAd_RewardFailedToShow") \
  X(LoadSmallBanner_H_Ecpm, "Admob_SB_Request_H_Ecpm") \
  X(LoadSmallBanner_M_Ecpm, "Admob_SB_Request_M_Ecpm") \
  X(LoadSmallBanner_L_Ecpm, "Admob_SB_Request_L_Ecpm") \
  X(LoadSmallAdaptiveBanner_H_Ecpm, "Admob_AB_Request_H_Ecpm") \
  X(LoadSmallAdaptiveBanner_M_Ecpm, "Admob_AB_Request_M_Ecpm") \
  X(LoadSmallAdaptiveBanner_L_Ecpm, "Admob_AB_Request_L_Ecpm") \
  X(LoadSmallSmartBanner_H_Ecpm, "Admob_SMB_Request_H_Ecpm") \
  X(LoadSmallSmartBanner_M_Ecpm, "Admob_SMB_Request_M_Ecpm") \
  X(LoadSmallSmartBanner_L_Ecpm, "Admob_SMB_Request_L_Ecpm") \
  X(LoadMediumBanner_H_Ecpm, "Admob_MB_Request_H_Ecpm") \
  X(LoadMediumBanner_M_Ecpm, "Admob_MB_Request_M_Ecpm") \
  X(LoadMediumBanner_L_Ecpm, "Admob_MB_Request_L_Ecpm") \
  X(ShowSmallBanner_H_Ecpm, "Admob_SB_ShowCall_H_Ecpm") \
  X(ShowSmallBanner_M_Ecpm, "Admob_SB_ShowCall_M_Ecpm") \
  X(ShowSmallBanner_L_Ecpm, "Admob_SB_ShowCall_L_Ecpm") \
  X(ShowSmallAdaptiveBanner_H_Ecpm, "Admob_AB_ShowCall_H_Ecpm") \
  X(ShowSmallAdaptiveBanner_M_Ecpm, "Admob_AB_ShowCall_M_Ecpm") \
  X(ShowSmallAdaptiveBanner_L_Ecpm, "Admob_AB_ShowCall_L_Ecpm") \
  X(ShowSmallSmartBanner_H_Ecpm, "Admob_SMB_ShowCall_H_Ecpm") \
  X(ShowSmallSmartBanner_M_Ecpm, "Admob_SMB_ShowCall_M_Ecpm") \
  X(ShowSmallSmartBanner_L_Ecpm, "Admob_SMB_ShowCall_L_Ecpm") \
  X(ShowMediumBanner_H_Ecpm, "Admob_MB_ShowCall_H_Ecpm") \
  X(ShowMediumBanner_M_Ecpm, "Admob_MB_ShowCall_M_Ecpm") \
  X(ShowMediumBanner_L_Ecpm, "Admob_MB_ShowCall_L_Ecpm") \
  X(SmallBannerLoaded_H_Ecpm, "Admob_SB_Loaded_H_Ecpm") \
  X(SmallBannerLoaded_M_Ecpm, "Admob_SB_Loaded_M_Ecpm") \
  X(SmallBannerLoaded_L_Ecpm, "Admob_SB_Loaded_L_Ecpm") \
  X(SmallAdaptiveBannerLoaded_H_Ecpm, "Admob_AB_Loaded_H_Ecpm") \
  X(SmallAdaptiveBannerLoaded_M_Ecpm, "Admob_AB_Loaded_M_Ecpm") \
  X(SmallAdaptiveBannerLoaded_L_Ecpm, "Admob_AB_Loaded_L_Ecpm") \
  X(SmallSmartBannerLoaded_H_Ecpm, "Admob_SMB_Loaded_H_Ecpm") \
  X(SmallSmartBannerLoaded_M_Ecpm, "Admob_SMB_Loaded_M_Ecpm") \
  X(SmallSmartBannerLoaded_L_Ecpm, "Admob_SMB_Loaded_L_Ecpm") \
  X(MediumBannerLoaded_H_Ecpm, "Admob_MB_Loaded_H_Ecpm") \
  X(MediumBannerLoaded_M_Ecpm, "Admob_MB_Loaded_M_Ecpm") \
  X(MediumBannerLoaded_L_Ecpm, "Admob_MB_Loaded_L_Ecpm") \
  X(SmallBannerNoInventory_H_Ecpm, "Admob_SB_NoInventory_H_Ecpm") \
  X(SmallBannerNoInventory_M_Ecpm, "Admob_SB_NoInventory_M_Ecpm") \
  X(SmallBannerNoInventory_L_Ecpm, "Admob_SB_NoInventory_L_Ecpm") \
  X(SmallAdaptiveBannerNoInventory_H_Ecpm, "Admob_AB_NoInventory_H_Ecpm") \
  X(SmallAdaptiveBannerNoInventory_M_Ecpm, "Admob_AB_NoInventory_M_Ecpm") \
  X(SmallAdaptiveBannerNoInventory_L_Ecpm, "Admob_AB_NoInventory_L_Ecpm") \
  X(SmallSmartBannerNoInventory_H_Ecpm, "Admob_SMB_NoInventory_H_Ecpm") \
  X(SmallSmartBannerNoInventory_M_Ecpm, "Admob_SMB_NoInventory_M_Ecpm") \
  X(SmallSmartBannerNoInventory_L_Ecpm, "Admob_SMB_NoInventory_L_Ecpm") \
  X(MediumBannerNoInventory_H_Ecpm, "Admob_MB_NoInventory_H_Ecpm") \
  X(MediumBannerNoInventory_M_Ecpm, "Admob_MB_NoInventory_M_Ecpm") \
  X(MediumBannerNoInventory_L_Ecpm, "Admob_MB_NoInventory_L_Ecpm") \
  X(SmallBannerDisplayed_H_Ecpm, "Admob_SB_Displayed_H_Ecpm") \
  X(SmallBannerDisplayed_M_Ecpm, "Admob_SB_Displayed_M_Ecpm") \
  X(SmallBannerDisplayed_L_Ecpm, "Admob_SB_Displayed_L_Ecpm") \
  X(SmallAdaptiveBannerDisplayed_H_Ecpm, "Admob_AB_Displayed_H_Ecpm") \
  X(SmallAdaptiveBannerDisplayed_M_Ecpm, "Admob_AB_Displayed_M_Ecpm") \
  X(SmallAdaptiveBannerDisplayed_L_Ecpm, "Admob_AB_Displayed_L_Ecpm") \
  X(SmallSmartBannerDisplayed_H_Ecpm, "Admob_SMB_Displayed_H_Ecpm") \
  X(SmallSmartBannerDisplayed_M_Ecpm, "Admob_SMB_Displayed_M_Ecpm") \
  X(SmallSmartBannerDisplayed_L_Ecpm, "Admob_SMB_Displayed_L_Ecpm") \
  X(MediumBannerDisplayed_H_Ecpm, "Admob_MB_Displayed_H_Ecpm") \
  X(MediumBannerDisplayed_M_Ecpm, "Admob_MB_Displayed_M_Ecpm") \
  X(MediumBannerDisplayed_L_Ecpm, "Admob_MB_Displayed_L_Ecpm") \
  X(SmallBannerClicked, "") \
  X(SmallAdaptiveBannerClicked, "") \
  X(SmallSmartBannerClicked, "") \
  X(MediumBannerClicked, "") \
  X(SmallBannerClosed_H_Ecpm, "") \
  X(SmallBannerClosed_M_Ecpm, "") \
  X(SmallBannerClosed_L_Ecpm, "") \
  X(SmallAdaptiveBannerClosed_H_Ecpm, "") \
  X(SmallAdaptiveBannerClosed_M_Ecpm, "") \
  X(SmallAdaptiveBannerClosed_L_Ecpm, "") \
  X(SmallSmartBannerClosed_H_Ecpm, "") \
  X(SmallSmartBannerClosed_M_Ecpm, "") \
  X(SmallSmartBannerClosed_L_Ecpm, "") \
  X(MediumBannerClosed_H_Ecpm, "") \
  X(MediumBannerClosed_M_Ecpm, "") \
  X(MediumBannerClosed_L_Ecpm, "") \
  X(SmallBannerOflline, "") \
  X(InterstialOffline, "") \
  X(RewardOFline, "") \
  X(LoadApp_Open_HighEcpm, "") \
  X(LoadApp_Open_MediumEcpm, "") \
  X(LoadApp_Open_LowEcpm, "") \
  X(ShowApp_Open_HighEcpm, "") \
  X(ShowApp_Open_MediumEcpm, "") \
  X(ShowApp_Open_LowEcpm, "")

// The fixed int32_t underlying type lets a variable of this type hold any int32_t, such as -1 or
// 500, even where no enumerator has that number, which is why the lookups check the range. No
// enumerator has an explicit number, so a row's place in the list is its value:
// LoadInterstitialHighAd is the third row and therefore 2. Inserting, removing or moving a row
// renumbers the rows after it and changes what an integer kept elsewhere would mean; appending at
// the end leaves the existing values alone.
enum class AdmobGAEvents : int32_t {
// Keeps the first argument and drops the text, so X(Initialized, "Admob_Initialized") becomes
// Initialized and a comma. The comma left after the last row is legal in an enumerator list. The
// macro must exist before the expansion below, and it is undefined right after it so that its name
// does not reach the files that include this header.
#define VEXLOT_ADMOB_GA_ENUMERATOR(name, eventName) name,
  // The spelling in a row is both the C++ identifier and the string enumeratorName returns, so
  // respelling InterstialOffline changes that string and also needs the comparison in GA_Log
  // changed. Rows are joined by a backslash at the end of each line but the last, so appending a
  // row means adding one to the line before it. A // comment inside the list would swallow the
  // rows after it, because lines are joined before comments are removed.
  VEXLOT_ADMOB_GA_EVENTS(VEXLOT_ADMOB_GA_ENUMERATOR)
#undef VEXLOT_ADMOB_GA_ENUMERATOR
};

/// Number of values; the last is ShowApp_Open_LowEcpm = 167.
inline constexpr int32_t kAdmobGAEventCount = 168;

// The 80 rows before this one are 2 for initialization, 10 load, 9 loaded, 10 show, 10
// will-display, 10 displayed, 9 no-inventory, 3 started, 4 reward, 3 clicked and 10 closed. A row
// added or removed among them makes this check fail, and the two after it as well.
static_assert(static_cast<int32_t>(AdmobGAEvents::AdaptersInitialized) == 80);
// Together with the check above, this keeps the two adapter values adjacent and in this order:
// exchanging their rows would give 81 and 80, and both checks would fail.
static_assert(static_cast<int32_t>(AdmobGAEvents::AdaptersNotInitialized) == 81);
// After 81 come RewardedAdFailedToShow at 82, five banner stages of 12 rows each at 83 to 142, 4
// clicked rows at 143 to 146, 12 closed rows at 147 to 158 and SmallBannerOflline at 159, which
// puts this value at 160. These checks look only at the pinned positions, so two rows exchanged
// between them still compile; the order there rests on the list alone.
static_assert(static_cast<int32_t>(AdmobGAEvents::InterstialOffline) == 160);
// Ties the hand-written count to the list: RewardOFline is 161 and the six app-open rows are 162
// to 167, so the count must be 168. With one more row ahead of this one the last value becomes 168
// and the build stops until the count is 169. A row appended after ShowApp_Open_LowEcpm leaves
// this check true with the old count; the length check in admob_ga_events.cpp then stops the
// build, and both the count and the enumerator named here have to move.
static_assert(static_cast<int32_t>(AdmobGAEvents::ShowApp_Open_LowEcpm) == kAdmobGAEventCount - 1);

/// The enumerator's own name ("LoadInterstitialHighAd"); empty for a value outside 0..167.
std::string_view enumeratorName(AdmobGAEvents value);
/// The event name GA_Log writes for value ("Admob_iAd_Request_H_Ecpm"); empty for a value that
/// writes none, InterstialOffline and values outside 0..167.
std::string_view eventName(AdmobGAEvents value);

// The ad event log: GA_Log over every value against the names it may write.
#include <gtest/gtest.h>

#include <set>

#include "ads/admob_ga_helper.h"
#include "engine/console.h"

namespace {

using E = AdmobGAEvents;

// The 134 names GA_Log writes through LogGAEvent, in the order of their values.
const std::vector<std::string> kEventNames = {
    "Admob_Initializing", "Admob_Initialized", "Admob_iAd_Request_H_Ecpm", "Admob_iAd_Request_M_Ecpm",
    "Admob_iAd_Request_L_Ecpm", "Admob_vAd_Request_H_Ecpm", "Admob_vAd_Request_M_Ecpm",
    "Admob_vAd_Request_L_Ecpm", "Admob_rAd_Request_H_Ecpm", "Admob_rAd_Request_M_Ecpm",
    "Admob_rAd_Request_L_Ecpm", "Admob_iAd_Loaded_H_Ecpm", "Admob_iAd_Loaded_M_Ecpm",
    "Admob_iAd_Loaded_L_Ecpm", "Admob_vAd_Loaded_H_ECPM", "Admob_vAd_Loaded_M_ECPM",
    "Admob_vAd_Loaded_L_ECPM", "Admob_rAd_Loaded_H_Ecpm", "Admob_iAd_ShowCall_H_Ecpm",
    "Admob_iAd_ShowCall_M_Ecpm", "Admob_iAd_ShowCall_L_Ecpm", "Admob_vAd_ShowCall_H_Ecpm",
    "Admob_vAd_ShowCall_M_Ecpm", "Admob_vAd_ShowCall_L_Ecpm", "Admob_rAd_ShowCall_H_Ecpm",
    "Admob_rAd_ShowCall_M_Ecpm", "Admob_rAd_ShowCall_L_Ecpm", "Admob_iAd_WillDisplay_H_Ecpm",
    "Admob_iAd_WillDisplay_M_Ecpm", "Admob_iAd_WillDisplay_L_Ecpm", "Admob_vAd_WillDisplay_H_Ecpm",
    "Admob_vAd_WillDisplay_M_Ecpm", "Admob_vAd_WillDisplay_L_Ecpm", "Admob_rAd_WillDisplay_H_Ecpm",
    "Admob_rAd_WillDisplay_M_Ecpm", "Admob_rAd_WillDisplay_L_Ecpm", "Admob_iAd_Displayed_H_Ecpm",
    "Admob_iAd_Displayed_M_Ecpm", "Admob_iAd_Displayed_L_Ecpm", "Admob_vAd_Displayed_H_Ecpm",
    "Admob_vAd_Displayed_M_Ecpm", "Admob_vAd_Displayed_L_Ecpm", "Admob_rAd_Displayed_H_Ecpm",
    "Admob_rAd_Displayed_M_Ecpm", "Admob_rAd_Displayed_L_Ecpm", "Admob_iAd_NoInventory_H_Ecpm",
    "Admob_iAd_NoInventory_M_Ecpm", "Admob_iAd_NoInventory_L_Ecpm", "Admob_vAd_NoInventory_H_Ecpm",
    "Admob_vAd_NoInventory_M_Ecpm", "Admob_vAd_NoInventory_L_Ecpm", "Admob_rAd_NoInventory_H_Ecpm",
    "Admob_rAd_NoInventory_M_Ecpm", "Admob_rAd_NoInventory_L_Ecpm", "Admob_rAd_Started_H_Ecpm",
    "Admob_rAd_Started_M_Ecpm", "Admob_rAd_Started_L_Ecpm", "Admob_rAd_Reward_H_Ecpm",
    "Admob_rAd_Reward_M_Ecpm", "Admob_iAd_Clicked", "Admob_vAd_Clicked", "Admob_rAd_Clicked",
    "Admob_iAd_Closed_H_Ecpm", "Admob_iAd_Closed_M_Ecpm", "Admob_iAd_Closed_L_Ecpm",
    "Admob_vAd_Closed_H_Ecpm", "Admob_vAd_Closed_M_Ecpm", "Admob_vAd_Closed_L_Ecpm",
    "Admob_rAd_Closed_H_Ecpm", "Admob_rAd_Closed_M_Ecpm", "Admob_rAd_Closed_L_Ecpm",
    "Admob_Adapters_Initialized", "Admob_Adapters_NotInitialized", "Admob_rAd_RewardFailedToShow",
    "Admob_SB_Request_H_Ecpm", "Admob_SB_Request_M_Ecpm", "Admob_SB_Request_L_Ecpm",
    "Admob_AB_Request_H_Ecpm", "Admob_AB_Request_M_Ecpm", "Admob_AB_Request_L_Ecpm",
    "Admob_SMB_Request_H_Ecpm", "Admob_SMB_Request_M_Ecpm", "Admob_SMB_Request_L_Ecpm",
    "Admob_MB_Request_H_Ecpm", "Admob_MB_Request_M_Ecpm", "Admob_MB_Request_L_Ecpm",
    "Admob_SB_ShowCall_H_Ecpm", "Admob_SB_ShowCall_M_Ecpm", "Admob_SB_ShowCall_L_Ecpm",
    "Admob_AB_ShowCall_H_Ecpm", "Admob_AB_ShowCall_M_Ecpm", "Admob_AB_ShowCall_L_Ecpm",
    "Admob_SMB_ShowCall_H_Ecpm", "Admob_SMB_ShowCall_M_Ecpm", "Admob_SMB_ShowCall_L_Ecpm",
    "Admob_MB_ShowCall_H_Ecpm", "Admob_MB_ShowCall_M_Ecpm", "Admob_MB_ShowCall_L_Ecpm",
    "Admob_SB_Loaded_H_Ecpm", "Admob_SB_Loaded_M_Ecpm", "Admob_SB_Loaded_L_Ecpm",
    "Admob_AB_Loaded_H_Ecpm", "Admob_AB_Loaded_M_Ecpm", "Admob_AB_Loaded_L_Ecpm",
    "Admob_SMB_Loaded_H_Ecpm", "Admob_SMB_Loaded_M_Ecpm", "Admob_SMB_Loaded_L_Ecpm",
    "Admob_MB_Loaded_H_Ecpm", "Admob_MB_Loaded_M_Ecpm", "Admob_MB_Loaded_L_Ecpm",
    "Admob_SB_NoInventory_H_Ecpm", "Admob_SB_NoInventory_M_Ecpm", "Admob_SB_NoInventory_L_Ecpm",
    "Admob_AB_NoInventory_H_Ecpm", "Admob_AB_NoInventory_M_Ecpm", "Admob_AB_NoInventory_L_Ecpm",
    "Admob_SMB_NoInventory_H_Ecpm", "Admob_SMB_NoInventory_M_Ecpm", "Admob_SMB_NoInventory_L_Ecpm",
    "Admob_MB_NoInventory_H_Ecpm", "Admob_MB_NoInventory_M_Ecpm", "Admob_MB_NoInventory_L_Ecpm",
    "Admob_SB_Displayed_H_Ecpm", "Admob_SB_Displayed_M_Ecpm", "Admob_SB_Displayed_L_Ecpm",
    "Admob_AB_Displayed_H_Ecpm", "Admob_AB_Displayed_M_Ecpm", "Admob_AB_Displayed_L_Ecpm",
    "Admob_SMB_Displayed_H_Ecpm", "Admob_SMB_Displayed_M_Ecpm", "Admob_SMB_Displayed_L_Ecpm",
    "Admob_MB_Displayed_H_Ecpm", "Admob_MB_Displayed_M_Ecpm", "Admob_MB_Displayed_L_Ecpm",
};

// Values that write nothing.
const std::set<E> kSilent = {
    E::LoadRewardedInterstitialAd, E::RewardedAdLoaded_M_Ecpm, E::RewardedAdLoaded_L_Ecpm,
    E::ShowRewardedInterstitialAd, E::RewardedInterstitialAdWillDisplay, E::RewardedInterstitialAdDisplayed,
    E::RewardedAdReward_L_ECPM, E::RewardedInterstitialAdReward, E::RewardedInterstitialAdClosed,
    E::SmallBannerClicked, E::SmallAdaptiveBannerClicked, E::SmallSmartBannerClicked, E::MediumBannerClicked,
    E::SmallBannerClosed_H_Ecpm, E::SmallBannerClosed_M_Ecpm, E::SmallBannerClosed_L_Ecpm,
    E::SmallAdaptiveBannerClosed_H_Ecpm, E::SmallAdaptiveBannerClosed_M_Ecpm, E::SmallAdaptiveBannerClosed_L_Ecpm,
    E::SmallSmartBannerClosed_H_Ecpm, E::SmallSmartBannerClosed_M_Ecpm, E::SmallSmartBannerClosed_L_Ecpm,
    E::MediumBannerClosed_H_Ecpm, E::MediumBannerClosed_M_Ecpm, E::MediumBannerClosed_L_Ecpm,
    E::SmallBannerOflline, E::RewardOFline, E::LoadApp_Open_HighEcpm, E::LoadApp_Open_MediumEcpm,
    E::LoadApp_Open_LowEcpm, E::ShowApp_Open_HighEcpm, E::ShowApp_Open_MediumEcpm, E::ShowApp_Open_LowEcpm,
};

// Runs GA_Log on a console of its own and returns the texts left there, so every call starts from
// an empty log and no line carries over from the value before. Turning standard output off does
// not stop the console from collecting: the returned texts are what the test compares.
std::vector<std::string> logged(E value) {
  engine::Console console;
  console.setStdout(false);
  AdmobGA_Helper::GA_Log(console, value);
  return console.texts();
}

// Walks the values from 0 up and works out what each must write: the offline line, nothing for a
// member of kSilent, otherwise the next unused entry of kEventNames. Names are matched by order
// and not by value, so the table has to follow the enum. A new value that logs needs its name at
// the matching place in the table, and one that stops logging has to move to kSilent, or the
// comparisons after it shift by one.
TEST(AdEventLog, EveryValueWritesItsNameTheOfflineLineOrNothing) {
  // Checks the tables before they are used. kSilent is a set, so an enumerator listed twice would
  // leave it short of 33. With the one offline value the tables cover 134 + 33 + 1 = 168 values.
  ASSERT_EQ(kEventNames.size(), 134u);
  ASSERT_EQ(kSilent.size(), 33u);
  // Index of the next unused name; it moves only when a value is expected to log one. A silent
  // value met at 11 leaves it at 11, so the next logging value is compared with
  // "Admob_iAd_Loaded_H_Ecpm". If more values log than there are names, at() throws and the test
  // fails instead of reading past the end.
  size_t next = 0;
  for (int32_t i = 0; i < kAdmobGAEventCount; ++i) {
    auto value = static_cast<E>(i);
    std::vector<std::string> expected;
    // Checked before the table lookup because this text is not in kEventNames: falling through to
    // the last branch would use up a name and misalign the values that follow.
    if (value == E::InterstialOffline)
      expected = {"ZQ >> Admob_iad_ShowCall_Offline"};
    else if (!kSilent.count(value))
      expected = {kEventNames.at(next++)};
    // Compares the whole list, so a second line for one value fails just as a wrong name does.
    // EXPECT lets the loop go on, and a single run reports each value that differs.
    EXPECT_EQ(logged(value), expected) << "value " << i << " (" << enumeratorName(value) << ")";
  }
  // Catches names left over at the end, which the comparisons inside the loop cannot notice.
  EXPECT_EQ(next, kEventNames.size());
  // The count is one past the last value, the nearest input that has no event; it must write
  // nothing.
  EXPECT_EQ(logged(static_cast<E>(kAdmobGAEventCount)), std::vector<std::string>{}) << "out of range";
}

}  // namespace

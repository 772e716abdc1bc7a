/*
 * Builds the list of preference key names on the first call and gives every caller the same
 * constant vector; a key added to Constantss must be added here by hand.
 */
#include "state/saved_keys.h"

#include "state/constantss.h"

const std::vector<std::string>& savedStateKeys() {
  static const std::vector<std::string> keys = {
      Constantss::kLevel1,   Constantss::kLevel1Unlocked, Constantss::kModeNo,  Constantss::kLevel2,
      Constantss::kMode,     Constantss::kTotalCash,      Constantss::kReward,  Constantss::kMainMenu,
      Constantss::kFirstTime, Constantss::kTutorial,      Constantss::kLoop,    Constantss::kMusic,
      Constantss::kVibration, Constantss::kNotPause,      Constantss::kRemoveAds, Constantss::kConsentAd};
  return keys;
}

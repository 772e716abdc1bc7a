#pragma once
// `AdmobGA_Helper`: writes named ad events as console lines. Nothing here reaches an analytics
// service, a file or the network.
//
// Event names. An enumerator naming a format, a step and a tier gives
//   "Admob_" <format code> "_" <step word> "_" <tier letter> "_Ecpm"
// with the format codes Interstitial iAd, Video vAd, Rewarded rAd, SmallBanner SB,
// SmallAdaptiveBanner AB, SmallSmartBanner SMB, MediumBanner MB; the step words Request (a
// leading Load), ShowCall (a leading Show), Loaded, WillDisplay, Displayed, NoInventory, Started,
// Reward, Clicked, Closed; the tier letters H (High, H), M (Medium, M), L (Low, low, L).
// A Clicked event has no tier and no suffix ("Admob_iAd_Clicked"); the video format's Loaded
// step ends in "_ECPM". Outside the rule: Initializing "Admob_Initializing", Initialized
// "Admob_Initialized", AdaptersInitialized "Admob_Adapters_Initialized", AdaptersNotInitialized
// "Admob_Adapters_NotInitialized", RewardedAdFailedToShow "Admob_rAd_RewardFailedToShow", and
// InterstialOffline, which writes "ZQ >> Admob_iad_ShowCall_Offline" directly. 33 values have no
// event name and write nothing: the rewarded-interstitial values, RewardedAdLoaded_M_Ecpm,
// RewardedAdLoaded_L_Ecpm, RewardedAdReward_L_ECPM, the banner Clicked and Closed values
// (143..158), SmallBannerOflline, RewardOFline and the app-open values (162..167).
// So 134 event names can be written.
#include <string_view>

#include "ads/admob_ga_events.h"
#include "engine/behaviour.h"

namespace engine {
class Console;
class TypeRegistry;
}  // namespace engine

class AdmobGA_Helper : public engine::Behaviour {
 public:
  /// Writes log as one console line, unchanged.
  static void LogGAEvent(engine::Console& console, std::string_view log);
  /// Writes the event name of log through LogGAEvent, the offline line for InterstialOffline, or
  /// nothing for a value without a name (values outside 0..167 included).
  static void GA_Log(engine::Console& console, AdmobGAEvents log);
};

/// Registers "AdmobGA_Helper" (no fields, no button methods: its operations are static).
void registerAdmobGAHelper(engine::TypeRegistry& registry);

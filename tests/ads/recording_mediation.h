#pragma once
// A test double of the ad manager: scripted readiness, every ad request recorded in order.
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation_handler.h"

namespace adstest {

class RecordingMediation : public MediationHandler {
 public:
  // Scripted answers of the readiness queries.
  bool rewardedReady = false;
  bool mediumReady = false;
  bool smallReady = false;
  bool interstitialReady = false;

  /// Loads, shows and hides in call order ("LoadInterstitial", "ShowMediumBanner(4)", ...);
  /// readiness queries are not recorded.
  std::vector<std::string> calls;
  /// The delegate of the latest ShowRewardedVideo.
  RewardUserDelegate notifyReward;

  bool IsRewardedAdReady() override { return rewardedReady; }
  bool IsMediumBannerReady() override { return mediumReady; }
  bool IsSmallBannerReady() override { return smallReady; }
  bool IsInterstitialAdReady() override { return interstitialReady; }
  void LoadSmallBanner() override { calls.push_back("LoadSmallBanner"); }
  void LoadMediumBanner() override { calls.push_back("LoadMediumBanner"); }
  void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
  void LoadRewardedVideo() override { calls.push_back("LoadRewardedVideo"); }
  void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
  void ShowSmallBanner(AdPosition pos) override { calls.push_back("ShowSmallBanner(" + number(pos) + ")"); }
  void ShowMediumBanner(AdPosition pos) override { calls.push_back("ShowMediumBanner(" + number(pos) + ")"); }
  void HideSmallBannerEvent() override { calls.push_back("HideSmallBannerEvent"); }
  void HideMediumBannerEvent() override { calls.push_back("HideMediumBannerEvent"); }
  void ShowRewardedVideo(RewardUserDelegate delegate) override {
    calls.push_back("ShowRewardedVideo");
    notifyReward = delegate;
  }

  /// The calls so far, cleared.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

 private:
  static std::string number(AdPosition pos) { return std::to_string(static_cast<int>(pos)); }
};

}  // namespace adstest

#pragma once
// `AdmobAdsManager`: the ad manager, the one implementation of `MediationHandler`, over the ad
// network's SDK (sdk/ads/mobile_ads.h, the one installed in the runtime).
//
// Created: keeps the screen awake; becomes `Instance` and survives scene loads (a second copy
// destroys its own object and does not start the SDK); applies the memory gate (more than
// 1024 MB: `adsStatus` Ads, else NoAds); picks the identifier set (`TestAdmob_ID` with
// `enableTestAds`, else `AndroidAdmob_ID`); derives `bannerSize` from `_BannerSize`.
// Before its first frame (`Init`): starts the SDK. When the SDK reports an adapter whose class
// name contains "MobileAds" ready, the SDK counts as ready: a rewarded video is requested (with
// `enableRewardedAds`) and, unless "RemoveAds" is 1, a medium banner, the app-open ad and an
// interstitial, in that order.
//
// Banners, interstitials, rewarded videos and the app-open ad then load, show, hide and reload as
// the comments below say, each writing its "ZQ >> " console lines.
//
// Threads: every SDK completion, event and reward callback enters through this manager's port
// (engine/main_thread_port.h): it runs on the main thread inside the runtime's error boundary, and
// is dropped when the manager is gone by then. Nothing else crosses threads.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ads/admob_id.h"
#include "ads/mediation_handler.h"
#include "engine/main_thread_port.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "sdk/ads/mobile_ads.h"

namespace engine {
class TypeRegistry;
}

class AdmobAdsManager : public MediationHandler {
 public:
  enum class BannerSize : int32_t { Small = 0, Smart = 1, LeaderBoard = 2, Adaptive = 3 };

  /// The live manager; set at creation.
  static engine::Ref<AdmobAdsManager> Instance;

  // ---- editor fields
  bool enableTestAds = false;
  bool enableRewardedAds = false;
  bool firstTime = false;  ///< no operation reads it
  AdPosition bannerPos = AdPosition::Top;
  AdPosition mediumBannerPos = AdPosition::Top;
  BannerSize _BannerSize = BannerSize::Small;
  AdmobId AndroidAdmob_ID;
  AdmobId IosAndroid_ID;  ///< never selected
  AdmobId TestAdmob_ID;

  // ---- state
  /// Small-banner size from _BannerSize at creation; none for an unknown kind.
  std::optional<sdk::ads::AdSize> bannerSize;
  /// The identifier set in use, chosen at creation.
  AdmobId ADMOB_ID;
  /// SDK ready: the AdMob adapter reported ready. Never cleared.
  bool isAdmobInitialized = false;
  bool isAdmobBannerInitialized = false;
  std::shared_ptr<sdk::ads::BannerView> banner;
  static inline bool isSmallBannerLoaded = false;
  std::shared_ptr<sdk::ads::BannerView> mediumbanner;
  static inline bool isMediumBannerLoaded = false;
  std::shared_ptr<sdk::ads::InterstitialAd> interstitialAd;
  std::shared_ptr<sdk::ads::RewardedAd> rewardedAd;
  /// The delegate of the latest rewarded show request, kept until the next one.
  static inline RewardUserDelegate NotifyReward;
  std::shared_ptr<sdk::ads::FullScreenAd> rewardedInterstitialAd;  ///< never assigned
  std::shared_ptr<sdk::ads::AppOpenAd> appOpenAd;
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
  std::chrono::system_clock::time_point appOpenExpireTime{};

  // ---- lifecycle
  void onCreate() override;
  void onStart() override;
  /// Calls Init(); no caller inside the game.
  void initAdmob();

  // ---- banners (start-up and banners)
  bool IsBannerAdAvailable() const { return banner != nullptr; }
  bool IsMediumBannerAdAvailable() const { return mediumbanner != nullptr; }
  bool IsSmallBannerReady() override;
  bool IsMediumBannerReady() override;
  void LoadSmallBanner() override;
  void LoadMediumBanner() override;
  void ShowSmallBanner(AdPosition position) override;
  void ShowMediumBanner(AdPosition position) override;
  void HideSmallBannerEvent() override;
  void HideMediumBannerEvent() override;
  void LoadBannerAd(const std::string& ID);
  void LoadMediumBannerAd(const std::string& ID);
  void DestroyBannerAd();
  void DestroyMediumBannerAd();

  // ---- interstitial
  bool IsInterstitialAdAvailable() const;
  bool IsInterstitialAdReady() override;
  void LoadInterstitial() override;
  void ShowInterstitial() override;
  void LoadInterAd(const std::string& ID);
  void DestroyInterstitialAd();

  // ---- rewarded video
  bool IsRewardedAdAvailable() const;
  bool IsRewardedAdReady() override;
  void LoadRewardedVideo() override;
  void ShowRewardedVideo(RewardUserDelegate _delegate) override;
  void LoadRewardedAd(const std::string& ID);
  /// ShowRewardedVideo with the manager's own GiveReward; no caller inside the game.
  void ShowRewardedAd();
  void DestroyRewardedlAd();

  // ---- app-open ad
  bool IsAppOpenAdAvailable() const;
  /// Called once, by the start-up step.
  void LoadAppOpenAd();
  void LoadOpenAd(const std::string& ID);
  /// The start scene's hand-off calls this through Instance.
  void ShowAppOpenAd();
  void DestroyAppOpenAd();
  /// The foreground handler: writes the state, then queues ShowAppOpenAd through the SDK's
  /// main-thread executor when the state is foreground. Nothing subscribes it.
  void OnAppStateChanged(sdk::ads::AppState state);

 private:
  void Init();
  void onInitialized(const sdk::ads::InitializationStatus& status);
  void MediationAdapterConsent(const std::string& AdapterClassname);
  sdk::ads::AdRequest CreateAdRequest() const { return {}; }
  void GiveReward();
  sdk::ads::MobileAds* sdk() const;
  bool online() const;
  bool adsOn() const;
  /// The paid event's console line, and its revenue row for the studio (`format`: "banner",
  /// "rectangle", "interstitial", "rewarded" or "app-open").
  void paidLine(const std::string& message, const char* format, const sdk::ads::AdValue& value);

  struct BannerSlot;
  static const BannerSlot kSmallBannerSlot;
  static const BannerSlot kMediumBannerSlot;
  void registerBannerHandlers(sdk::ads::BannerView& view, const BannerSlot& slot);
  struct FullScreenSlot;
  static const FullScreenSlot kInterstitialSlot;
  static const FullScreenSlot kRewardedSlot;
  /// The shared part of an interstitial's or a rewarded video's load completion: the failure
  /// lines, the status, and the events both handle alike. True when the ad arrived.
  bool completeFullScreenLoad(const FullScreenSlot& slot, sdk::ads::FullScreenAd* ad, const std::optional<sdk::ads::AdError>& error);
  void onInterstitialLoaded(std::shared_ptr<sdk::ads::InterstitialAd> ad, const std::optional<sdk::ads::AdError>& error);
  void onRewardedLoaded(std::shared_ptr<sdk::ads::RewardedAd> ad, const std::optional<sdk::ads::AdError>& error);
  void onAppOpenLoaded(std::shared_ptr<sdk::ads::AppOpenAd> ad, const std::optional<sdk::ads::AdError>& error);
  void onUserEarnedReward();

  /// A callable for the SDK, safe on any thread, through this manager's port
  /// (engine/main_thread_port.h): fn(manager, args...) runs on the main thread, as `operation`,
  /// while the manager lives.
  template <class... Args, class Fn>
  std::function<void(Args...)> onMainThread(std::string operation, Fn fn) {
    return port()->callback<Args...>(std::move(operation), [this, fn](const Args&... args) { fn(*this, args...); });
  }
};

/// Registers "AdmobAdsManager" (inherits "MediationHandler") with its editor fields and the
/// button methods initAdmob, ShowRewardedAd, ShowAppOpenAd, LoadAppOpenAd.
void registerAdmobAdsManager(engine::TypeRegistry& registry);

// AdmobAdsManager: the full-screen formats (interstitial, rewarded video, app-open ad).
#include "ads/ad_conditions.h"
#include "ads/admob_ads_manager.h"
#include "ads/interstitial_matching.h"
#include "ads/logging.h"
#include "ads/rewarded_loading_ads.h"
#include "engine/device.h"
#include "sdk/ads/ads_service.h"
#include "state/constantss.h"

namespace {
// The countdown speed a loading screen gets when its ad has arrived.
constexpr float kLoadedCountdownSpeed = 8;
}  // namespace

// ---- the load completion the interstitial and the rewarded video share

// What differs between the two: the state they keep and the words of their console lines.
struct AdmobAdsManager::FullScreenSlot {
  std::string_view operation;  ///< in error lines ("interstitial")
  // Points at iAdStatus or rAdStatus, so the shared completion and its later events write the
  // status of the right format.
  AdLoadingStatus* status;
  std::string_view name;  ///< the console lines' "ZQ >> Admob:Interstitial Ad"
  /// A rewarded video's status is back to NotLoaded once it records an impression.
  bool impressionEndsLoad;
  std::string_view paidMessage;
  // Becomes the "format" value of the revenue row that paidLine records.
  const char* revenueFormat;  ///< its revenue rows' format ("interstitial")
};

// Passes false for impressionEndsLoad: an interstitial's status goes back to NotLoaded when the ad
// opens and again when it closes, not on the impression.
const AdmobAdsManager::FullScreenSlot AdmobAdsManager::kInterstitialSlot{
    "interstitial", &iAdStatus, "ZQ >> Admob:Interstitial Ad", false, "Interstitial ad received a paid event.", "interstitial"};
const AdmobAdsManager::FullScreenSlot AdmobAdsManager::kRewardedSlot{
    "rewarded", &rAdStatus, "ZQ >> Admob: Rewarded Ad", true, "Rewarded ad received a paid event.", "rewarded"};

// Borrows the ad, which may be null; the caller keeps ownership and stores it only after a true
// result. The opened and closed events are left to the caller, because the two formats react to
// them differently.
bool AdmobAdsManager::completeFullScreenLoad(const FullScreenSlot& slot, sdk::ads::FullScreenAd* ad,
                                             const std::optional<sdk::ads::AdError>& error) {
  const std::string name(slot.name);
  // An error counts as failure even if an ad came with it, and so does a missing ad without an
  // error.
  if (error || !ad) {
    *slot.status = AdLoadingStatus::NoInventory;
    // The message is read only when an error is present, since the missing-ad case has none to
    // read.
    Logging::Log(console(), error ? name + " failed to load with error: " + error->message : name + " failed to load.");
    return false;
  }
  *slot.status = AdLoadingStatus::Loaded;
  Logging::Log(console(), name + " loaded.");
  // The handlers run after this function has returned, so they keep a pointer to the static slot
  // and their own copy of the local name.
  const FullScreenSlot* s = &slot;
  auto operation = [s](const char* what) { return std::string(s->operation) + " " + what; };
  sdk::ads::FullScreenEvents& ev = ad->events;
  ev.onAdImpressionRecorded = onMainThread<>(operation("impression"), [s, name](AdmobAdsManager& m) {
    // For a rewarded video this frees the status at the impression, without waiting for the close.
    if (s->impressionEndsLoad) *s->status = AdLoadingStatus::NotLoaded;
    Logging::Log(m.console(), name + " recorded an impression.");
  });
  ev.onAdClicked = onMainThread<>(operation("clicked"), [name](AdmobAdsManager& m) { Logging::Log(m.console(), name + " recorded a click."); });
  ev.onAdFullScreenContentFailed = onMainThread<sdk::ads::AdError>(operation("failed to show"), [name](AdmobAdsManager& m, const sdk::ads::AdError& e) {
    Logging::Log(m.console(), name + " failed to show with error: " + e.message);
  });
  // Sends both formats' payments to paidLine, with the slot's own message and format.
  ev.onAdPaid = onMainThread<sdk::ads::AdValue>(
      operation("paid"), [s](AdmobAdsManager& m, const sdk::ads::AdValue& v) { m.paidLine(std::string(s->paidMessage), s->revenueFormat, v); });
  return true;
}

// ---- interstitial

bool AdmobAdsManager::IsInterstitialAdAvailable() const { return interstitialAd && interstitialAd->canShowAd(); }
bool AdmobAdsManager::IsInterstitialAdReady() { return IsInterstitialAdAvailable(); }

// Does not ask adsStatus: a 1024 MB device gets no banners but still requests interstitials. An ad
// that can still be shown is kept and not requested again.
void AdmobAdsManager::LoadInterstitial() {
  if (!isAdmobInitialized || IsInterstitialAdReady() || !online() || !adsOn()) return;
  Logging::Log(console(), "ZQ >> Admob: inter ad :LoadRequest");
  // Set before the request, so the completion's Loaded or NoInventory is written after it.
  iAdStatus = AdLoadingStatus::Loading;
  LoadInterAd(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID);
}

void AdmobAdsManager::LoadInterAd(const std::string& ID) {
  // Coming from LoadInterstitial, an object still held here can no longer be shown, for instance
  // because it was used. It is released before its successor is requested.
  DestroyInterstitialAd();
  // The completion comes back through the manager's port, so onInterstitialLoaded can touch the
  // manager's fields without a lock.
  if (sdk::ads::MobileAds* ads = sdk())
    ads->loadInterstitial(ID, CreateAdRequest(),
                          onMainThread<std::shared_ptr<sdk::ads::InterstitialAd>, std::optional<sdk::ads::AdError>>(
                              "interstitial loaded", [](AdmobAdsManager& m, const std::shared_ptr<sdk::ads::InterstitialAd>& ad,
                                                        const std::optional<sdk::ads::AdError>& e) { m.onInterstitialLoaded(ad, e); }));
}

void AdmobAdsManager::onInterstitialLoaded(std::shared_ptr<sdk::ads::InterstitialAd> ad, const std::optional<sdk::ads::AdError>& error) {
  // On failure the status and console line are already written, and interstitialAd is left alone.
  if (!completeFullScreenLoad(kInterstitialSlot, ad.get(), error)) return;
  // From here on IsInterstitialAdReady can answer true, as long as the ad itself says it can be
  // shown.
  interstitialAd = ad;
  // The ad may arrive when no such object exists, hence the test. When there is one, it gets 8 as
  // its new countdown speed, so it need not run at its earlier pace.
  if (InterstitialMatching::ins) InterstitialMatching::ins->Loading_Time = kLoadedCountdownSpeed;
  sdk::ads::FullScreenEvents& ev = ad->events;
  // Set here and not in the shared part, because the interstitial also keeps isAdPlaying.
  ev.onAdFullScreenContentOpened = onMainThread<>("interstitial opened", [](AdmobAdsManager& m) {
    iAdStatus = AdLoadingStatus::NotLoaded;
    // Stays true from the opened event to the closed event.
    Constantss::isAdPlaying = true;
    Logging::Log(m.console(), "ZQ >> Admob:Interstitial Ad open.");
  });
  ev.onAdFullScreenContentClosed = onMainThread<>("interstitial closed", [](AdmobAdsManager& m) {
    Constantss::isAdPlaying = false;
    // Has to come before the reload below, which may set the status to Loading; the other way
    // round the new request would be marked NotLoaded.
    iAdStatus = AdLoadingStatus::NotLoaded;
    Logging::Log(m.console(), "ZQ >> Admob: Interstitial Ad closed.");
    // Keeps one interstitial in stock. The load repeats its own tests, so nothing is requested if
    // the device went offline or "RemoveAds" became 1 while the ad was up.
    m.LoadInterstitial();
  });
}

void AdmobAdsManager::ShowInterstitial() {
  if (!isAdmobInitialized || !adsOn()) return;
  // Being offline changes only the console line: an interstitial that is already loaded is still
  // shown.
  Logging::Log(console(), online() ? "ZQ >> Admob:iad:ShowCall" : "ZQ >> Admob:iad:ShowCall:Offline");
  // A missing ad ends the call without a new request, and the caller gets no signal. Code that
  // depends on an ad being there should ask IsInterstitialAdReady first.
  if (!interstitialAd || !interstitialAd->canShowAd()) {
    Logging::Log(console(), "ZQ >> Admob:Interstitial Ad No Inventory.");
    return;
  }
  Logging::Log(console(), "ZQ >> Admob:iad:WillDisplay");
  // The pointer is kept after showing, because the ad's opened and closed events are still to
  // come; the next load releases it.
  interstitialAd->show();
}

void AdmobAdsManager::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  Logging::Log(console(), "ZQ >> Admob:Interstitial Ad Destroyed.");
  // Tells the SDK to let go before the reference is dropped; reset() alone would leave the ad
  // alive if someone else held it.
  interstitialAd->destroy();
  interstitialAd.reset();
}

// ---- rewarded video

bool AdmobAdsManager::IsRewardedAdAvailable() const { return rewardedAd && rewardedAd->canShowAd(); }
bool AdmobAdsManager::IsRewardedAdReady() { return IsRewardedAdAvailable(); }

// Has no "RemoveAds" or adsStatus test, so rewarded videos remain on offer to players who removed
// ads and on devices below the memory gate.
void AdmobAdsManager::LoadRewardedVideo() {
  if (!isAdmobInitialized || IsRewardedAdReady() || !online()) return;
  Logging::Log(console(), "ZQ >> Admob:rad:LoadRequest");
  LoadRewardedAd(ADMOB_ID.ADMOB_REWARDED_AD_ID);
  rAdStatus = AdLoadingStatus::Loading;
}

void AdmobAdsManager::LoadRewardedAd(const std::string& ID) {
  // Releases a used or otherwise unshowable video first, so the manager holds at most one.
  DestroyRewardedlAd();
  if (sdk::ads::MobileAds* ads = sdk())
    ads->loadRewarded(ID, CreateAdRequest(),
                      onMainThread<std::shared_ptr<sdk::ads::RewardedAd>, std::optional<sdk::ads::AdError>>(
                          "rewarded loaded", [](AdmobAdsManager& m, const std::shared_ptr<sdk::ads::RewardedAd>& ad,
                                                const std::optional<sdk::ads::AdError>& e) { m.onRewardedLoaded(ad, e); }));
}

void AdmobAdsManager::onRewardedLoaded(std::shared_ptr<sdk::ads::RewardedAd> ad, const std::optional<sdk::ads::AdError>& error) {
  // The shared part sets rAdStatus and four of the events; what follows runs only with an ad in
  // hand.
  if (!completeFullScreenLoad(kRewardedSlot, ad.get(), error)) return;
  rewardedAd = ad;
  // Same hand-off as for the interstitial, to the rewarded video's own loading object if one
  // exists.
  if (RewardedLoadingAds::ins) RewardedLoadingAds::ins->Loading_Time = kLoadedCountdownSpeed;
  sdk::ads::FullScreenEvents& ev = ad->events;
  ev.onAdFullScreenContentOpened = onMainThread<>("rewarded opened", [](AdmobAdsManager& m) {
    rAdStatus = AdLoadingStatus::NotLoaded;
    Logging::Log(m.console(), "ZQ >> Admob: Rewarded Ad opening.");
  });
  ev.onAdFullScreenContentClosed = onMainThread<>("rewarded closed", [](AdmobAdsManager& m) {
    // Comes before the reload for the same reason as in the interstitial's closed handler.
    rAdStatus = AdLoadingStatus::NotLoaded;
    Logging::Log(m.console(), "ZQ >> Admob: Rewarded Ad closed.");
    // Closing leads to a reload but grants nothing; the reward arrives through the callback given
    // to show().
    m.LoadRewardedVideo();
  });
}

// Needs a connection even for a loaded video, unlike ShowInterstitial. When this first test fails,
// the delegate of the previous request stays in place.
void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
  if (!isAdmobInitialized || !online()) return;
  Logging::Log(console(), "ZQ >> Admob:rad:ShowCall");
  // Stored before the inventory test, so a request that finds no video still replaces the earlier
  // delegate.
  NotifyReward = std::move(_delegate);
  if (!rewardedAd || !rewardedAd->canShowAd()) {
    Logging::Log(console(), "ZQ >> Admob: Rewarded Ad No Inventory.");
    return;
  }
  Logging::Log(console(), "ZQ >> Admob: Rewarded Ad WillDisplay.");
  // The callback carries no delegate of its own and ignores the reward's contents: what the player
  // gets is decided by the delegate, not by the ad network's amount.
  rewardedAd->show(onMainThread<sdk::ads::Reward>("reward earned", [](AdmobAdsManager& m, const sdk::ads::Reward&) { m.onUserEarnedReward(); }));
}

// An unbound delegate is passed over, so a video can be shown without a receiver. The delegate is
// not cleared after the call.
void AdmobAdsManager::onUserEarnedReward() {
  Logging::Log(console(), "ZQ >> give reward to user after watching Rewarded Ad");
  // The delegate held now (a later show request may have replaced the one of this video).
  if (NotifyReward.bound()) NotifyReward();
}

// Binds the delegate to this manager's GiveReward, which writes a console line and changes no game
// state.
void AdmobAdsManager::ShowRewardedAd() { ShowRewardedVideo(RewardUserDelegate(*this, &AdmobAdsManager::GiveReward)); }

void AdmobAdsManager::GiveReward() { Logging::Log(console(), "ZQ >> Admob: Rewarded Ad granted a reward: "); }

void AdmobAdsManager::DestroyRewardedlAd() {
  if (!rewardedAd) return;
  Logging::Log(console(), "ZQ >> Admob: Rewarded Ad Destroyed.");
  rewardedAd->destroy();
  rewardedAd.reset();
}

// ---- app-open ad

bool AdmobAdsManager::IsAppOpenAdAvailable() const {
  // The null test must come first, as the second test uses the ad. The limit is exclusive: an ad
  // that arrived at 10:00 is available at 13:59 and no longer at 14:00.
  return appOpenAd && appOpenAd->canShowAd() && device().now() < appOpenExpireTime;
}

void AdmobAdsManager::LoadAppOpenAd() {
  // An expired ad counts as unavailable, so a call after the four hours gets past this test and
  // replaces it.
  if (!isAdmobInitialized || IsAppOpenAdAvailable() || adsStatus == AdType::NoAds || !online() || !adsOn()) return;
  Logging::Log(console(), "ZQ >> Admob: AppOpen Ad : LoadRequest");
  LoadOpenAd(ADMOB_ID.ADMOB_AppOpen_AD_ID);
}

void AdmobAdsManager::LoadOpenAd(const std::string& ID) {
  // Drops an expired or used ad, so a failed request leaves none behind.
  DestroyAppOpenAd();
  // The request asks for Portrait whatever the screen's current shape is.
  if (sdk::ads::MobileAds* ads = sdk())
    ads->loadAppOpen(ID, sdk::ads::ScreenOrientation::Portrait, CreateAdRequest(),
                     onMainThread<std::shared_ptr<sdk::ads::AppOpenAd>, std::optional<sdk::ads::AdError>>(
                         "app-open ad loaded", [](AdmobAdsManager& m, const std::shared_ptr<sdk::ads::AppOpenAd>& ad,
                                                  const std::optional<sdk::ads::AdError>& e) { m.onAppOpenLoaded(ad, e); }));
}

// Does not use completeFullScreenLoad, which needs a status to write: this format keeps none and
// relies on the pointer and the expiry time.
void AdmobAdsManager::onAppOpenLoaded(std::shared_ptr<sdk::ads::AppOpenAd> ad, const std::optional<sdk::ads::AdError>& error) {
  if (error) {
    Logging::Log(console(), "ZQ >> Admob: AppOpen Ad : failed to load with error: " + error->message);
    return;
  }
  // A completion with neither error nor ad must stop here, because the code below dereferences the
  // ad.
  if (!ad) {
    Logging::Log(console(), "ZQ >> Admob: AppOpen Ad : failed to load : ");
    return;
  }
  Logging::Log(console(), "ZQ >> Admob: AppOpen Ad : loaded. Please background the app and return.");
  appOpenAd = ad;
  // Counted from the ad's arrival, not from its request, so a slow load does not shorten the four
  // hours.
  appOpenExpireTime = device().now() + APPOPEN_TIMEOUT;
  sdk::ads::FullScreenEvents& ev = ad->events;
  ev.onAdFullScreenContentOpened =
      onMainThread<>("app-open ad opened", [](AdmobAdsManager& m) { Logging::Log(m.console(), "ZQ >> Admob: AppOpen Ad : opened : "); });
  // Writes a line and requests no successor, unlike the closed handlers of the other two formats.
  ev.onAdFullScreenContentClosed =
      onMainThread<>("app-open ad closed", [](AdmobAdsManager& m) { Logging::Log(m.console(), "ZQ >> Admob: AppOpen Ad : closed : "); });
  ev.onAdImpressionRecorded = onMainThread<>(
      "app-open ad impression", [](AdmobAdsManager& m) { Logging::Log(m.console(), "ZQ >> Admob: App open ad recorded an impression : "); });
  ev.onAdClicked =
      onMainThread<>("app-open ad clicked", [](AdmobAdsManager& m) { Logging::Log(m.console(), "ZQ >> Admob: App open ad recorded a click : "); });
  ev.onAdFullScreenContentFailed = onMainThread<sdk::ads::AdError>("app-open ad failed to show", [](AdmobAdsManager& m, const sdk::ads::AdError& e) {
    Logging::Log(m.console(), "ZQ >> Admob: App open ad failed to show with error: " + e.message);
  });
  // Passes its message and format directly, as this format has no slot to take them from.
  ev.onAdPaid = onMainThread<sdk::ads::AdValue>(
      "app-open ad paid", [](AdmobAdsManager& m, const sdk::ads::AdValue& v) { m.paidLine("App open ad received a paid event.", "app-open", v); });
}

void AdmobAdsManager::ShowAppOpenAd() {
  if (!isAdmobInitialized || adsStatus == AdType::NoAds || !online() || !adsOn()) return;
  Logging::Log(console(), "ZQ >> Admob: AppOpen Ad:ShowCall");
  // An expired ad is treated like a missing one. No load is requested, so the call simply passes
  // without an ad.
  if (!IsAppOpenAdAvailable()) {
    Logging::Log(console(), "ZQ >> Admob: AppOpen Ad: No Ad Loaded");
    return;
  }
  Logging::Log(console(), "ZQ >> Admob: AppOpen Ad:WillDisplay");
  appOpenAd->show();
}

void AdmobAdsManager::DestroyAppOpenAd() {
  if (!appOpenAd) return;
  appOpenAd->destroy();
  appOpenAd.reset();
}

void AdmobAdsManager::OnAppStateChanged(sdk::ads::AppState state) {
  Logging::Log(console(), std::string("App State is ") + sdk::ads::toString(state));
  sdk::ads::MobileAds* ads = sdk();
  if (!ads) return;
  // The executor runs this on the main thread, where the weak handle is checked.
  engine::Ref<AdmobAdsManager> self(this);
  // Captures the handle and the state by value, because this function has returned and the manager
  // may be gone by the time the executor runs it.
  ads->mainThreadExecutor([self, state] {
    AdmobAdsManager* m = self.get();
    // A state other than foreground ends here, after its console line has been written.
    if (!m || state != sdk::ads::AppState::Foreground) return;
    // This path does not go through onMainThread, so it enters the runtime's guard itself.
    // ShowAppOpenAd then applies its own tests for connection, "RemoveAds" and expiry.
    m->runtime().guard(m, "app state changed", [m] { m->ShowAppOpenAd(); });
  });
}

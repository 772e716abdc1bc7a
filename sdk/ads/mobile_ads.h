#pragma once
// The ad network SDK as the game sees it: start-up with an adapter status map, banner views, and
// interstitial, rewarded and app-open ads.
//
// Threads. Every completion and event callback may run on a thread of the SDK's own, never
// assumed to be the main thread. A caller that touches game state from a callback hands the work
// to the main thread first (the engine's main-thread queue, or mainThreadExecutor below).
// Callbacks are registered on the main thread before the call that can raise them (load, show);
// the SDK copies them when it schedules an event, so a later change of a handler applies to later
// events only.
//
// Objects. Banner views and full-screen ads are owned by the caller through shared pointers and
// used on the main thread only; destroy() releases the network's side of them, after which no
// further events of that object are raised (events already on their way may still arrive).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/rect.h"

namespace sdk::ads {

// ---- start-up

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
  AdapterState initializationState = AdapterState::NotReady;
  std::string description;
  int latencyMillis = 0;
};

/// Adapter class name to status, in the network's order.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterStatus>>;

struct InitializationStatus {
  AdapterStatusMap adapters;
};

// ---- requests, errors, values

/// A request without keywords, extras or targeting.
struct AdRequest {
  std::vector<std::string> keywords;
  std::vector<std::pair<std::string, std::string>> extras;
};

struct AdError {
  int code = 0;
  std::string message;
};

/// A paid event: the currency code (ISO 4217) and the value in micros of that currency.
struct AdValue {
  std::string currencyCode;
  int64_t value = 0;
};

/// What a rewarded ad pays (the game does not use it).
struct Reward {
  std::string type;
  double amount = 0;
};

enum class ScreenOrientation { Portrait, Landscape };

/// The app's states as the SDK reports them.
enum class AppState { Background, Foreground };
inline const char* toString(AppState s) { return s == AppState::Background ? "Background" : "Foreground"; }

// ---- banners

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
  enum class Kind { Standard, Smart, AnchoredAdaptive };
  /// Width and height in density-independent pixels. An anchored adaptive size of full width
  /// has width kFullWidth until the network lays it out on a screen.
  int width = 0;
  int height = 0;
  Kind kind = Kind::Standard;
  ScreenOrientation orientation = ScreenOrientation::Portrait;

  static constexpr int kFullWidth = -1;
  static AdSize banner() { return {320, 50}; }
  static AdSize smartBanner() { return {kFullWidth, 50, Kind::Smart}; }
  static AdSize leaderboard() { return {728, 90}; }
  static AdSize mediumRectangle() { return {300, 250}; }
  /// The anchored adaptive banner for the current orientation at `width` (kFullWidth: the
  /// screen's full width).
  static AdSize anchoredAdaptive(int width, ScreenOrientation orientation = ScreenOrientation::Portrait) {
    return {width, 50, Kind::AnchoredAdaptive, orientation};
  }
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

/// The seven banner events.
struct BannerEvents {
  std::function<void()> onAdLoaded;
  std::function<void(const AdError&)> onAdLoadFailed;
  std::function<void()> onAdImpressionRecorded;
  std::function<void()> onAdClicked;
  std::function<void()> onAdFullScreenContentOpened;
  std::function<void()> onAdFullScreenContentClosed;
  std::function<void(const AdValue&)> onAdPaid;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  BannerEvents events;
  /// Asks for an ad; the outcome arrives through onAdLoaded or onAdLoadFailed.
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setPosition(AdPosition position) = 0;
  /// Releases the view; it is not used again.
  virtual void destroy() = 0;
};

// ---- full-screen ads

/// The six full-screen events.
struct FullScreenEvents {
  std::function<void()> onAdFullScreenContentOpened;
  std::function<void()> onAdFullScreenContentClosed;
  std::function<void()> onAdImpressionRecorded;
  std::function<void()> onAdClicked;
  std::function<void(const AdError&)> onAdFullScreenContentFailed;
  std::function<void(const AdValue&)> onAdPaid;
};

class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  FullScreenEvents events;
  /// True while the ad can still be shown (not shown yet, not expired, not destroyed).
  [[nodiscard]] virtual bool canShowAd() const = 0;
  virtual void destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  /// Shows the ad full-screen; onUserEarnedReward is called when the user has earned the reward.
  virtual void show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

/// A load completion: an ad or none, and an error or none.
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// ---- the SDK

class MobileAds {
 public:
  virtual ~MobileAds() = default;

  /// Starts the SDK; `onComplete` later receives the adapter status map.
  virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

  /// A banner view for `adUnitId` of `size`, anchored at `position`. It shows once loaded.
  virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  /// Where a banner view of `size` anchored at `position` sits on a screen of `screen` pixels
  /// (origin bottom-left): the area it draws in and whose taps it takes. An app lays its own
  /// controls out around it.
  [[nodiscard]] virtual engine::Rect bannerFrame(AdSize size, AdPosition position, engine::Vec2 screen) const = 0;

  virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request, LoadCallback<InterstitialAd> onLoaded) = 0;
  virtual void loadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) = 0;
  virtual void loadAppOpen(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                           LoadCallback<AppOpenAd> onLoaded) = 0;

  /// Runs fn on the app's main thread, soon (callable from any thread).
  virtual void mainThreadExecutor(std::function<void()> fn) = 0;
};

}  // namespace sdk::ads

#pragma once
// The sandbox ad network: a local stand-in for the ad network's SDK, configured by data
// (sandbox_config.h). Loads fill, fail and take time as the config says; unknown ad unit ids fail
// to load with an error naming the id; shows open, record an impression and a paid event, and
// close; a rewarded video pays once it has played its length.
//
// Threads and time. Every call of the MobileAds interface is made on the main thread. Completions
// and events are never run there: each becomes a delivery, due at a point of the network's clock
// (the runtime's unscaled simulated time), and advance(now), called by the runtime late in every
// frame, runs every delivery due by then on the sandbox's worker threads and returns once they
// have run. So what a callback posts to the main-thread queue is handled at the start of the next
// frame, in the same frame on every run. With Delivery::Scripted nothing is released by time:
// deliveries wait until a test calls deliverNext() or deliverAll().
//
// The ad on screen. A full-screen ad shows until it is closed, and while it shows it holds the
// runtime's focus: the game stands still behind it and every tap goes to the ad (the close button,
// the confirm box of a rewarded video closed early, or the ad's body, which reports a click and
// opens nothing). For its first kTapGuardSeconds it takes taps and does nothing with them, so a tap
// meant for the screen it came over is never a click. Headless, with autoFinish, it closes itself
// once watched (a rewarded video after its length, the others when their close button comes); a
// harness may tap, finish or close it sooner. In the window, the program draws the ads where
// AdLayout says.
//
// Banners take their own taps: a press that starts on a visible banner is the banner's (its
// release on the banner is a click, which opens nothing), and neither the UI nor game code sees
// any of it.
//
// Consent. As an ad SDK reads the answer its consent SDK left on the device, the network asks
// SandboxOptions::consent at every load that fills, and serves by it: personalised ads where
// consent is not required or the user agreed to storage and personalised advertising,
// non-personalised ones with storage but no personalisation, limited ones otherwise (no answer
// in the EEA included). Each filled load says which kind it served through SandboxOptions::log.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/ui/rect.h"
#include "sdk/ads/mobile_ads.h"
#include "sdk/ads/sandbox/dispatcher.h"
#include "sdk/ads/sandbox/sandbox_config.h"

namespace engine {
class Runtime;
}

namespace sdk::ads::sandbox {

enum class Delivery { Timed, Scripted };

/// What the consent SDK left for ad SDKs: whether consent rules apply to this user, and the
/// purposes agreed to, one '0' or '1' each in the consent form's order (empty: no answer).
struct ConsentSignals {
  bool consentApplies = false;
  std::string purposeConsents;
};

/// Which kind of ad a load serves, by the consent signals (see above).
enum class AdKind { Personalised, NonPersonalised, Limited };
inline constexpr int kAdKindCount = 3;
/// "personalised", "non-personalised", "limited".
const char* toString(AdKind k);
AdKind adKindFor(const ConsentSignals& signals);

struct SandboxOptions {
  Delivery delivery = Delivery::Timed;
  /// Worker threads (config.workers of them); false: callbacks run on the calling thread. The
  /// browser build has no threads, so there it is false.
#ifdef __EMSCRIPTEN__
  bool threads = false;
#else
  bool threads = true;
#endif
  /// A full-screen ad closes itself once watched (headless runs without a player).
  bool autoFinish = true;
  /// The consent signals, read at each load that fills (main thread); unset: consent rules do
  /// not apply.
  std::function<ConsentSignals()> consent;
  /// Receives the network's own notes (which kind of ad a load served), on the main thread.
  std::function<void(const std::string&)> log;
};

/// The full-screen ad on screen.
struct ShowingAd {
  Format format = Format::Interstitial;
  std::string unitId;
  /// Seconds it has been on screen.
  double elapsed = 0;
  /// Rewarded: the video's length; the others: when the close button comes.
  double length = 0;
  bool rewardEarned = false;
  AdKind kind = AdKind::Personalised;
  /// A rewarded video's close button was pressed before the reward: the video waits for the
  /// player to confirm (close, losing the reward) or resume.
  bool confirmingClose = false;

  /// The close button is there: at once for a rewarded video (it asks first), after `length` for
  /// the others.
  bool closeAvailable() const { return format == Format::Rewarded || elapsed >= length; }
  /// Whole seconds until the reward (rewarded) or the close button (others); 0 when reached.
  int secondsLeft() const;
};

/// A live banner view.
struct BannerState {
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool visible = true;
  bool loaded = false;
  /// The kind of the ad it holds (valid while loaded).
  AdKind kind = AdKind::Personalised;
};

/// Where the ads are drawn on a screen of `screen` pixels (origin bottom-left), and so where taps
/// land. Sizes are in density-independent units, shown at scale() pixels each: a portrait screen
/// is 360 units wide, as a common phone is.
struct AdLayout {
  static float scale(engine::Vec2 screen);
  /// A banner at its anchor; an anchored adaptive or smart banner spans the screen's width.
  static engine::Rect banner(const BannerState& b, engine::Vec2 screen);
  static engine::Rect banner(AdSize size, AdPosition position, engine::Vec2 screen);
  static engine::Rect closeButton(engine::Vec2 screen);
  /// The confirm box of a rewarded video closed early, and its two buttons.
  static engine::Rect confirmBox(engine::Vec2 screen);
  static engine::Rect confirmClose(engine::Vec2 screen);
  static engine::Rect confirmResume(engine::Vec2 screen);
};

class SandboxAdNetwork final : public MobileAds, public std::enable_shared_from_this<SandboxAdNetwork> {
 public:
  /// `clock` gives the network's time in seconds; `mainThread` runs work on the main thread
  /// (mainThreadExecutor).
  SandboxAdNetwork(SandboxConfig config, SandboxOptions options, std::function<double()> clock,
                   std::function<void(std::function<void()>)> mainThread);
  ~SandboxAdNetwork() override;
  SandboxAdNetwork(const SandboxAdNetwork&) = delete;
  SandboxAdNetwork& operator=(const SandboxAdNetwork&) = delete;

  /// A sandbox on rt's clock and main-thread queue, installed as rt's ad SDK (sdk/ads/ads_service.h),
  /// advanced late in every frame of rt.
  static std::shared_ptr<SandboxAdNetwork> install(engine::Runtime& rt, SandboxConfig config, SandboxOptions options = {});

  // ---- MobileAds
  void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
  std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  [[nodiscard]] engine::Rect bannerFrame(AdSize size, AdPosition position, engine::Vec2 screen) const override {
    return AdLayout::banner(size, position, screen);
  }
  void loadInterstitial(const std::string& adUnitId, const AdRequest& request, LoadCallback<InterstitialAd> onLoaded) override;
  void loadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) override;
  void loadAppOpen(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                   LoadCallback<AppOpenAd> onLoaded) override;
  void mainThreadExecutor(std::function<void()> fn) override;

  const SandboxConfig& config() const { return config_; }
  const SandboxOptions& options() const { return options_; }
  void setAutoFinish(bool on) { options_.autoFinish = on; }

  // ---- time (main thread)
  /// The network's clock has reached `now`: the ad on screen plays on, banners that became
  /// visible record their impression, and (timed delivery) every delivery due by now runs.
  void advance(double now);

  // ---- deliveries (main thread)
  size_t pendingDeliveries() const { return pending_.size(); }
  /// Runs the earliest pending delivery, due or not; false when there is none.
  bool deliverNext();
  /// Runs every pending delivery, also those the ones run add; returns how many ran.
  size_t deliverAll();

  // ---- the ad on screen (main thread)
  [[nodiscard]] const std::optional<ShowingAd>& showing() const { return showing_; }
  [[nodiscard]] bool showingFullScreen() const { return showing_.has_value(); }
  /// Plays it to its end (a rewarded video earns its reward), then closes it.
  void finishShowing();
  /// Closes it now; a rewarded video closed before its end earns nothing.
  void closeShowing();
  /// A tap on the ad's body: reports a click and opens nothing.
  void clickShowing();
  /// Plays it on by `seconds` (as advance does), without closing it.
  void playShowing(double seconds);
  /// A tap at `point` of a screen of `screen` pixels while the ad shows (see AdLayout); within
  /// the ad's first kTapGuardSeconds on screen it does nothing.
  void tap(engine::Vec2 point, engine::Vec2 screen);
  static constexpr double kTapGuardSeconds = 0.5;

  // ---- banners (main thread)
  std::vector<BannerState> banners() const;
  /// A tap on the live banner at index i of banners(): reports a click and opens nothing.
  void clickBanner(size_t i);
  /// A pointer event on a screen of `screen` pixels, before the UI sees it: true when a banner
  /// takes it (see above). install() routes the runtime's pointer events here.
  bool takePointer(const engine::PointerEvent& e, engine::Vec2 screen);

  // ---- what was asked of the network, for tests and read-outs
  int requests(Format f) const { return requests_[static_cast<size_t>(f)]; }
  int initializeCalls() const { return initializeCalls_; }
  /// Full-screen shows that went on screen, by format.
  int shown(Format f) const { return shown_[static_cast<size_t>(f)]; }
  /// Banner impressions recorded, by format (Banner, MediumRectangle).
  int impressions(Format f) const { return impressions_[static_cast<size_t>(f)]; }
  /// Times a loaded banner came on screen (hidden or not loaded at one frame's end, visible at a
  /// later one), by format (Banner, MediumRectangle).
  int appearances(Format f) const { return appearances_[static_cast<size_t>(f)]; }
  /// Rewards earned by watched videos.
  int rewardsEarned() const { return rewardsEarned_; }
  /// Clicks reported, all formats.
  int clicks() const { return clicks_; }
  /// Loads that filled, by the kind of ad they served.
  int served(AdKind k) const { return served_[static_cast<size_t>(k)]; }

 private:
  class Banner;
  class FullScreen;
  template <class Api>
  class FullScreenOf;
  class Interstitial;
  class Rewarded;
  class AppOpen;
  friend class Banner;
  friend class FullScreen;
  friend class Interstitial;
  friend class Rewarded;
  friend class AppOpen;

  struct Pending {
    double due = 0;
    uint64_t seq = 0;
    /// Runs on the main thread when released; false drops the callback (its object is gone).
    std::function<bool()> onMain;
    /// Runs on a worker.
    std::function<void()> callback;
  };

  enum class Outcome { Fill, NoFill, NetworkError, UnknownUnit };
  Outcome decideLoad(Format f, const std::string& unitId);
  /// The kind a filled load serves now; counts and notes it.
  AdKind serve(Format f);
  std::shared_ptr<Banner> bannerAt(engine::Vec2 point, engine::Vec2 screen) const;
  void click(Banner& b);
  AdError loadError(Outcome o, const std::string& unitId) const;
  double latency();
  double now() const { return clock_(); }
  void schedule(double due, std::function<bool()> onMain, std::function<void()> callback);
  void runBatch(std::vector<Pending>& batch);
  void loadBanner(Banner& b);
  static Format formatOf(const Banner& b);
  template <class Ad, class Impl>
  void loadFullScreen(Format f, const std::string& unitId, LoadCallback<Ad> onLoaded);
  void show(const std::shared_ptr<FullScreen>& ad, std::function<void(const Reward&)> onReward);
  void progressShowing();
  void earnReward();
  void close();

  SandboxConfig config_;
  SandboxOptions options_;
  std::function<double()> clock_;
  std::function<void(std::function<void()>)> mainThread_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::mt19937_64 rng_;

  std::vector<Pending> pending_;
  uint64_t nextSeq_ = 0;
  double lastNow_ = 0;

  std::vector<std::weak_ptr<Banner>> banners_;
  std::optional<ShowingAd> showing_;
  std::shared_ptr<FullScreen> showingAd_;
  std::function<void(const Reward&)> showingReward_;

  int requests_[kFormatCount] = {};
  int shown_[kFormatCount] = {};
  int impressions_[kFormatCount] = {};
  int appearances_[kFormatCount] = {};
  int rewardsEarned_ = 0;
  int clicks_ = 0;
  int served_[kAdKindCount] = {};
  int initializeCalls_ = 0;
  /// The banner a press started on, until it ends.
  std::weak_ptr<Banner> pressed_;
  bool pressing_ = false;
};

}  // namespace sdk::ads::sandbox

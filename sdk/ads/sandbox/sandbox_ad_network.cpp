/*
 * Turns ad calls into timed deliveries and plays them back. A load, show or click settles its
 * outcome at once from the config and one seeded random generator, then schedule() queues the
 * event in pending_ with a due time. advance() or deliverNext() takes entries out, and runBatch()
 * runs their onMain parts before handing the callbacks to the dispatcher. Banners are known to the
 * network only by weak references, while the full-screen ad on screen is held by showing_,
 * showingAd_ and showingReward_, which are set and cleared together. The network must be owned by
 * a shared_ptr before it creates banners or loads ads, because these find it again through
 * weak_from_this().
 */
#include "sdk/ads/sandbox/sandbox_ad_network.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/main_thread_queue.h"
#include "engine/overlay.h"
#include "engine/runtime.h"
#include "sdk/ads/ads_service.h"

namespace sdk::ads::sandbox {

// ---- the network's objects

class SandboxAdNetwork::Banner final : public BannerView, public std::enable_shared_from_this<Banner> {
 public:
  Banner(std::weak_ptr<SandboxAdNetwork> net, BannerState state) : net_(std::move(net)), state_(std::move(state)) {}

  // Does nothing once the network is gone or the view is destroyed: no request is counted and no
  // event follows.
  void loadAd(const AdRequest&) override {
    auto net = net_.lock();
    if (!net || destroyed_) return;
    net->loadBanner(*this);
  }
  void show() override { state_.visible = true; }
  void hide() override { state_.visible = false; }
  void setPosition(AdPosition position) override { state_.position = position; }
  // Final: no method resets destroyed_. The view stays in banners_ until the next advance()
  // removes it, so code that walks that list has to test destroyed() as well as the weak
  // reference.
  void destroy() override {
    destroyed_ = true;
    state_.loaded = false;
    state_.visible = false;
  }

  bool destroyed() const { return destroyed_; }
  BannerState& state() { return state_; }
  const BannerState& state() const { return state_; }
  // Set by a filled load and cleared when its impression is recorded, so a fill gives at most one
  // impression. A banner filled while hidden keeps it set until it is shown.
  bool impressionDue = false;
  /// Loaded and visible at the last advance.
  bool onScreen = false;
  // Number of the latest load. A delivery that carries an older number is dropped.
  uint64_t loadGeneration = 0;

 private:
  std::weak_ptr<SandboxAdNetwork> net_;
  BannerState state_;
  bool destroyed_ = false;
};

// The side of a full-screen ad that the network works with, whatever its public interface. An ad
// can be shown once: usable() turns false for good after markShown() or markDestroyed().
class SandboxAdNetwork::FullScreen {
 public:
  FullScreen(std::weak_ptr<SandboxAdNetwork> net, Format format, std::string unitId)
      : net_(std::move(net)), format_(format), unitId_(std::move(unitId)) {}
  virtual ~FullScreen() = default;
  // Gives show(), close() and clickShowing() the event handlers without their knowing which ad
  // interface holds them.
  virtual FullScreenEvents& handlers() = 0;

  bool usable() const { return !shown_ && !destroyed_; }
  Format format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  void markShown() { shown_ = true; }
  void markDestroyed() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }
  std::shared_ptr<SandboxAdNetwork> network() const { return net_.lock(); }
  AdKind kind = AdKind::Personalised;

 private:
  std::weak_ptr<SandboxAdNetwork> net_;
  Format format_;
  std::string unitId_;
  bool shown_ = false;
  bool destroyed_ = false;
};

// What the three full-screen formats share: their events, can-show and destroy; each adds its show.
template <class Api>
class SandboxAdNetwork::FullScreenOf : public Api, public FullScreen, public std::enable_shared_from_this<FullScreenOf<Api>> {
 public:
  using FullScreen::FullScreen;
  FullScreenEvents& handlers() override { return this->events; }
  bool canShowAd() const override { return usable(); }
  void destroy() override { markDestroyed(); }

 protected:
  // Passes shared ownership of the ad to the network, so the object must itself be held by a
  // shared_ptr, as loadFullScreen makes it. If the network is gone, nothing happens and no failure
  // event is sent.
  void showWith(std::function<void(const Reward&)> onReward) {
    if (auto net = network()) net->show(this->shared_from_this(), std::move(onReward));
  }
};

class SandboxAdNetwork::Interstitial final : public FullScreenOf<InterstitialAd> {
 public:
  using FullScreenOf::FullScreenOf;
  void show() override { showWith({}); }
};

class SandboxAdNetwork::Rewarded final : public FullScreenOf<RewardedAd> {
 public:
  using FullScreenOf::FullScreenOf;
  void show(std::function<void(const Reward&)> onUserEarnedReward) override { showWith(std::move(onUserEarnedReward)); }
};

class SandboxAdNetwork::AppOpen final : public FullScreenOf<AppOpenAd> {
 public:
  using FullScreenOf::FullScreenOf;
  void show() override { showWith({}); }
};

// A banner counts as a medium rectangle only when its size equals that preset; any other size is
// counted, filled and paid as Banner.
Format SandboxAdNetwork::formatOf(const Banner& b) {
  return b.state().size == AdSize::mediumRectangle() ? Format::MediumRectangle : Format::Banner;
}

// ---- set-up

SandboxAdNetwork::SandboxAdNetwork(SandboxConfig config, SandboxOptions options, std::function<double()> clock,
                                   std::function<void(std::function<void()>)> mainThread)
    : config_(std::move(config)),
      options_(options),
      clock_(std::move(clock)),
      mainThread_(std::move(mainThread)),
      dispatcher_(options.threads ? makeWorkerDispatcher(config_.workers) : makeInlineDispatcher()),
      rng_(config_.seed) {
  // Starts from the clock's present value, so the first advance() measures from construction even
  // when the clock does not begin at zero.
  lastNow_ = now();
}

// Deliveries still pending are dropped without running their callbacks.
SandboxAdNetwork::~SandboxAdNetwork() = default;

// The hooks registered here hold the network weakly and do nothing once it is gone. They keep
// plain pointers to the runtime and its queue, so rt has to outlive the calls made through them.
std::shared_ptr<SandboxAdNetwork> SandboxAdNetwork::install(engine::Runtime& rt, SandboxConfig config, SandboxOptions options) {
  engine::Runtime* runtime = &rt;
  engine::MainThreadQueue* queue = &rt.mainThread();
  auto net = std::make_shared<SandboxAdNetwork>(
      std::move(config), options, [runtime] { return runtime->time().unscaledTime; },
      [queue](std::function<void()> fn) { queue->post(std::move(fn)); });
  std::weak_ptr<SandboxAdNetwork> weak = net;
  rt.system<AdsService>().install(
      net,
      [weak](engine::Runtime& r) {
        auto n = weak.lock();
        if (!n) return;
        // Taps of a frame in which the ad held the focus are the ad's.
        if (r.focusLost() && n->showingFullScreen() && r.input().pointerDown()) n->tap(r.input().downPosition(), r.screenSize());
        // Comes after the tap, so with timed delivery the events a tap causes, due at this same
        // time, go out in this frame and not the next.
        n->advance(r.time().unscaledTime);
      },
      [weak] {
        auto n = weak.lock();
        return n && n->showingFullScreen();
      });
  // Banners take the presses that start on them before the UI and game code see them. Nothing to
  // draw here: the program draws the ads (app/ad_overlay.cpp).
  rt.system<engine::OverlayLayer>().addModal([](engine::OverlayPainter&) {},
                                             [weak, runtime](const engine::PointerEvent& e) {
                                               auto n = weak.lock();
                                               return n && n->takePointer(e, runtime->screenSize());
                                             });
  return net;
}

// ---- choices

const char* toString(AdKind k) {
  switch (k) {
    case AdKind::Personalised: return "personalised";
    case AdKind::NonPersonalised: return "non-personalised";
    case AdKind::Limited: break;
  }
  return "limited";
}

// Reads only the first two purposes, storage and then personalised advertising; a missing
// character counts as refused. Where consent applies, "11" gives Personalised, "10"
// NonPersonalised, and "01" or an empty string Limited, since personalisation without storage is
// not enough.
AdKind adKindFor(const ConsentSignals& signals) {
  if (!signals.consentApplies) return AdKind::Personalised;
  const std::string& p = signals.purposeConsents;
  const bool storage = !p.empty() && p[0] == '1';
  const bool personalised = p.size() > 1 && p[1] == '1';
  if (storage && personalised) return AdKind::Personalised;
  return storage ? AdKind::NonPersonalised : AdKind::Limited;
}

namespace {
// A format as a player reads it in the log.
const char* spoken(Format f) {
  switch (f) {
    case Format::Banner: return "banner";
    case Format::MediumRectangle: return "medium rectangle";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::AppOpen: break;
  }
  return "app-open";
}
}  // namespace

// Called when a load is decided, not when it is delivered, so the count includes fills whose
// banner is destroyed or reloaded before they arrive. Without a consent function the default
// signals say that consent does not apply, which gives Personalised.
AdKind SandboxAdNetwork::serve(Format f) {
  const ConsentSignals signals = options_.consent ? options_.consent() : ConsentSignals{};
  const AdKind kind = adKindFor(signals);
  ++served_[static_cast<size_t>(kind)];
  if (options_.log) {
    std::string why = !signals.consentApplies         ? "consent not required"
                      : signals.purposeConsents.empty() ? "no consent answer"
                                                        : "consent purposes " + signals.purposeConsents;
    options_.log(std::string("ad network: served a ") + toString(kind) + " " + spoken(f) + " ad (" + why + ")");
  }
  return kind;
}

// An empty or reversed range gives latencyMin and draws nothing from rng_, as the distribution
// needs its lower bound not to exceed the upper one.
double SandboxAdNetwork::latency() {
  if (config_.latencyMax <= config_.latencyMin) return config_.latencyMin;
  return std::uniform_real_distribution<double>(config_.latencyMin, config_.latencyMax)(rng_);
}

// Tests the unit id first, then the network, then the fill. With an error rate of 0.1 and a fill
// rate of 0.7, rolls of 0.25 and 0.6 fill; 0.25 and 0.8 give NoFill; 0.05 gives NetworkError
// whatever the second roll is. Rolls lie from 0 up to but not including 1, so a rate of 0 never
// happens and a rate of 1 always does.
SandboxAdNetwork::Outcome SandboxAdNetwork::decideLoad(Format f, const std::string& unitId) {
  ++requests_[static_cast<size_t>(f)];
  // Every load draws the same numbers, so one outcome does not shift the others.
  std::uniform_real_distribution<double> unit(0, 1);
  const double networkRoll = unit(rng_);
  const double fillRoll = unit(rng_);
  const auto& known = config_.unitsOf(f);
  if (std::find(known.begin(), known.end(), unitId) == known.end()) return Outcome::UnknownUnit;
  if (networkRoll < config_.networkErrorRate) return Outcome::NetworkError;
  return fillRoll < config_.fillOf(f) ? Outcome::Fill : Outcome::NoFill;
}

AdError SandboxAdNetwork::loadError(Outcome o, const std::string& unitId) const {
  switch (o) {
    case Outcome::UnknownUnit: {
      std::string m = config_.unknownUnitMessage;
      // Replaces the first {id} only, whose length is the 4 here. "Unit {id} unknown" with the id
      // abc becomes "Unit abc unknown"; a message without the mark is used as it is.
      if (auto at = m.find("{id}"); at != std::string::npos) m.replace(at, 4, unitId);
      return {1, m};
    }
    case Outcome::NetworkError: return {2, config_.networkErrorMessage};
    case Outcome::NoFill:
    case Outcome::Fill: break;
  }
  return {3, config_.noFillMessage};
}

// ---- deliveries

void SandboxAdNetwork::schedule(double due, std::function<bool()> onMain, std::function<void()> callback) {
  // The sequence number settles ties between equal due times, so events scheduled together, such
  // as opened, impression and paid, are released in that order.
  pending_.push_back(Pending{due, nextSeq_++, std::move(onMain), std::move(callback)});
}

// Every onMain in the batch runs here on the calling thread before any callback starts. So state
// such as a banner's loaded flag is already set for the whole batch when the first callback runs.
// An onMain that returns false drops its callback.
void SandboxAdNetwork::runBatch(std::vector<Pending>& batch) {
  std::vector<Dispatcher::Task> tasks;
  tasks.reserve(batch.size());
  for (Pending& p : batch)
    if ((!p.onMain || p.onMain()) && p.callback) tasks.push_back(std::move(p.callback));
  dispatcher_->run(tasks);
}

void SandboxAdNetwork::advance(double t) {
  if (showing_) {
    // Time stands still while the confirm box is open, so the reward cannot be earned behind it.
    if (!showing_->confirmingClose) showing_->elapsed += t - lastNow_;
    progressShowing();
  }
  // Updated with or without an ad on screen; otherwise the next ad would be credited with all the
  // time since the last one.
  lastNow_ = t;
  for (auto& weak : banners_) {
    auto b = weak.lock();
    if (!b) continue;
    const bool onScreen = b->state().loaded && b->state().visible && !b->destroyed();
    // Counts only the change from off to on between two calls. A banner hidden and shown again
    // between them is not a new appearance.
    if (onScreen && !b->onScreen) ++appearances_[static_cast<size_t>(formatOf(*b))];
    b->onScreen = onScreen;
    // Fills are delivered at the end of this method, after this loop, so the impression of a
    // freshly filled banner is recorded by the next advance() at the earliest.
    if (!b->impressionDue || !onScreen) continue;
    b->impressionDue = false;
    ++impressions_[static_cast<size_t>(formatOf(*b))];
    BannerEvents& ev = b->events;
    const AdValue value{config_.currency, config_.paidOf(b->state().size == AdSize::mediumRectangle() ? Format::MediumRectangle : Format::Banner)};
    std::weak_ptr<Banner> target = b;
    // Checked again at release, because with scripted delivery the banner may be destroyed long
    // after the event was queued.
    auto alive = [target] { auto p = target.lock(); return p && !p->destroyed(); };
    schedule(t, alive, [cb = ev.onAdImpressionRecorded] { if (cb) cb(); });
    schedule(t, alive, [cb = ev.onAdPaid, value] { if (cb) cb(value); });
  }
  std::erase_if(banners_, [](const std::weak_ptr<Banner>& w) { auto b = w.lock(); return !b || b->destroyed(); });
  // Scripted delivery stops here: the ad on screen and the banners have moved on, but the queue
  // waits for deliverNext().
  if (options_.delivery != Delivery::Timed || pending_.empty()) return;
  // In order of due time, then of scheduling; deliveries the batch schedules wait for the next frame.
  auto it = std::partition(pending_.begin(), pending_.end(), [t](const Pending& p) { return p.due > t; });
  if (it == pending_.end()) return;
  std::vector<Pending> due(std::make_move_iterator(it), std::make_move_iterator(pending_.end()));
  // Taken out before the batch runs, because what runs may schedule more and so change pending_.
  pending_.erase(it, pending_.end());
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  runBatch(due);
}

bool SandboxAdNetwork::deliverNext() {
  if (pending_.empty()) return false;
  auto it = std::min_element(pending_.begin(), pending_.end(),
                             [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  std::vector<Pending> one;
  one.push_back(std::move(*it));
  // Removed before it runs: a delivery that schedules another would make the iterator invalid.
  pending_.erase(it);
  runBatch(one);
  // True also when onMain dropped the callback, so that deliverAll() goes on to the deliveries
  // behind it.
  return true;
}

size_t SandboxAdNetwork::deliverAll() {
  size_t n = 0;
  while (deliverNext()) ++n;
  return n;
}

// Without a main-thread function, fn is dropped and never run.
void SandboxAdNetwork::mainThreadExecutor(std::function<void()> fn) {
  if (mainThread_) mainThread_(std::move(fn));
}

// ---- start-up

void SandboxAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
  ++initializeCalls_;
  InitializationStatus status;
  for (const AdapterConfig& a : config_.adapters)
    status.adapters.emplace_back(a.className, AdapterStatus{a.ready ? AdapterState::Ready : AdapterState::NotReady, a.description, a.latencyMillis});
  // The statuses are fixed at the call and only their delivery waits for initDelay. The empty
  // onMain means nothing can cancel it.
  schedule(now() + config_.initDelay, {}, [cb = std::move(onComplete), status] { if (cb) cb(status); });
}

// ---- banners

std::shared_ptr<BannerView> SandboxAdNetwork::createBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
  // The view starts visible but not loaded. The caller owns it: once the last outside reference
  // goes, the network stops listing it.
  auto b = std::make_shared<Banner>(weak_from_this(), BannerState{adUnitId, size, position, true, false});
  banners_.push_back(b);
  return b;
}

// Handlers for the load's result are copied now, so one set after loadAd() misses this load. The
// state changes only when the delivery is released.
void SandboxAdNetwork::loadBanner(Banner& b) {
  const Format f = b.state().size == AdSize::mediumRectangle() ? Format::MediumRectangle : Format::Banner;
  const Outcome o = decideLoad(f, b.state().unitId);
  const uint64_t generation = ++b.loadGeneration;
  std::weak_ptr<Banner> target = b.weak_from_this();
  const bool filled = o == Outcome::Fill;
  const AdKind kind = filled ? serve(f) : AdKind::Personalised;
  auto onMain = [target, generation, filled, kind] {
    auto p = target.lock();
    // Drops results that were overtaken. If load 1 is due at 3.0 and load 2 at 2.0, load 2 is
    // applied first; load 1 then finds generation 2 instead of 1 and neither changes the banner
    // nor calls back.
    if (!p || p->destroyed() || p->loadGeneration != generation) return false;
    // A failed reload also clears this, so the banner loses the ad it held before.
    p->state().loaded = filled;
    p->state().kind = kind;
    p->impressionDue = filled;
    return true;
  };
  if (filled)
    schedule(now() + latency(), onMain, [cb = b.events.onAdLoaded] { if (cb) cb(); });
  else
    schedule(now() + latency(), onMain, [cb = b.events.onAdLoadFailed, e = loadError(o, b.state().unitId)] { if (cb) cb(e); });
}

std::vector<BannerState> SandboxAdNetwork::banners() const {
  std::vector<BannerState> out;
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && !b->destroyed()) out.push_back(b->state());
  return out;
}

void SandboxAdNetwork::clickBanner(size_t i) {
  size_t k = 0;
  for (const auto& w : banners_) {
    auto b = w.lock();
    if (!b || b->destroyed()) continue;
    // Counts live banners only, to match the indexes of banners(). An index past the end clicks
    // nothing.
    if (k++ != i) continue;
    click(*b);
    return;
  }
}

void SandboxAdNetwork::click(Banner& b) {
  ++clicks_;
  schedule(now(), {}, [cb = b.events.onAdClicked] { if (cb) cb(); });
}

std::shared_ptr<SandboxAdNetwork::Banner> SandboxAdNetwork::bannerAt(engine::Vec2 point, engine::Vec2 screen) const {
  // The newest view is drawn last, so it is the one on top.
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
    auto b = it->lock();
    // Hidden and empty banners are passed over, so a press on their place reaches a banner below
    // or the game.
    if (b && !b->destroyed() && b->state().loaded && b->state().visible && AdLayout::banner(b->state(), screen).contains(point)) return b;
  }
  return nullptr;
}

bool SandboxAdNetwork::takePointer(const engine::PointerEvent& e, engine::Vec2 screen) {
  using Kind = engine::PointerEvent::Kind;
  if (showing_) return false;  // the full-screen ad has the focus and every tap
  switch (e.kind) {
    case Kind::Down: {
      auto b = bannerAt(e.position, screen);
      // Kept apart from pressed_, which may expire: if the banner goes away during the press, the
      // rest of the press is still kept from the UI.
      pressing_ = b != nullptr;
      pressed_ = b;
      return pressing_;
    }
    case Kind::Move: return pressing_;
    case Kind::Up: {
      // A press that started elsewhere and ends over a banner belongs to the UI.
      if (!pressing_) return false;
      pressing_ = false;
      auto b = pressed_.lock();
      pressed_.reset();
      // A click needs the same banner on top at the release. Sliding off it, or onto another, ends
      // the press without a click, yet the release is still taken.
      if (b && b == bannerAt(e.position, screen)) click(*b);
      return true;
    }
    case Kind::Cancel: {
      const bool mine = pressing_;
      pressing_ = false;
      pressed_.reset();
      return mine;
    }
    case Kind::Scroll: return bannerAt(e.position, screen) != nullptr;
  }
  return false;
}

// ---- full-screen loads

template <class Ad, class Impl>
void SandboxAdNetwork::loadFullScreen(Format f, const std::string& unitId, LoadCallback<Ad> onLoaded) {
  const Outcome o = decideLoad(f, unitId);
  if (o != Outcome::Fill) {
    schedule(now() + latency(), {}, [cb = std::move(onLoaded), e = loadError(o, unitId)] { if (cb) cb(nullptr, e); });
    return;
  }
  // The ad is made on the main thread when the load completes, and handed to the worker.
  auto slot = std::make_shared<std::shared_ptr<Impl>>();
  std::weak_ptr<SandboxAdNetwork> self = weak_from_this();
  const AdKind kind = serve(f);
  schedule(
      now() + latency(),
      [slot, self, f, unitId, kind] {
        *slot = std::make_shared<Impl>(self, f, unitId);
        (*slot)->kind = kind;
        return true;
      },
      [cb = std::move(onLoaded), slot] { if (cb) cb(*slot, std::nullopt); });
}

void SandboxAdNetwork::loadInterstitial(const std::string& adUnitId, const AdRequest&, LoadCallback<InterstitialAd> onLoaded) {
  loadFullScreen<InterstitialAd, Interstitial>(Format::Interstitial, adUnitId, std::move(onLoaded));
}

void SandboxAdNetwork::loadRewarded(const std::string& adUnitId, const AdRequest&, LoadCallback<RewardedAd> onLoaded) {
  loadFullScreen<RewardedAd, Rewarded>(Format::Rewarded, adUnitId, std::move(onLoaded));
}

void SandboxAdNetwork::loadAppOpen(const std::string& adUnitId, ScreenOrientation, const AdRequest&, LoadCallback<AppOpenAd> onLoaded) {
  loadFullScreen<AppOpenAd, AppOpen>(Format::AppOpen, adUnitId, std::move(onLoaded));
}

// ---- the ad on screen

void SandboxAdNetwork::show(const std::shared_ptr<FullScreen>& ad, std::function<void(const Reward&)> onReward) {
  FullScreenEvents& ev = ad->handlers();
  std::uniform_real_distribution<double> unit(0, 1);
  // Drawn before the checks, so a refused show uses as many random numbers as a successful one.
  const double roll = unit(rng_);
  std::string failure;
  if (!ad->usable())
    failure = config_.alreadyShownMessage;
  else if (showing_)
    failure = "Another ad is on screen.";
  else if (roll < config_.showFailureRate)
    failure = config_.showFailedMessage;
  if (!failure.empty()) {
    if (ad->usable() && !showing_) ad->markShown();  // a failed show uses the ad up, as on a device
    schedule(now(), {}, [cb = ev.onAdFullScreenContentFailed, e = AdError{4, failure}] { if (cb) cb(e); });
    return;
  }
  ad->markShown();
  ++shown_[static_cast<size_t>(ad->format())];
  const Format f = ad->format();
  showing_ = ShowingAd{f, ad->unitId(), 0, f == Format::Rewarded ? config_.rewardedVideoSeconds : config_.closeAfterSeconds, false, ad->kind};
  // Keeps the ad alive while it is on screen, even if the game drops its own reference.
  showingAd_ = ad;
  showingReward_ = std::move(onReward);
  const AdValue value{config_.currency, config_.paidOf(f)};
  schedule(now(), {}, [cb = ev.onAdFullScreenContentOpened] { if (cb) cb(); });
  schedule(now(), {}, [cb = ev.onAdImpressionRecorded] { if (cb) cb(); });
  schedule(now(), {}, [cb = ev.onAdPaid, value] { if (cb) cb(value); });
}

void SandboxAdNetwork::progressShowing() {
  if (!showing_) return;
  // rewardEarned lets a video pay once only. This comes before the automatic close, which clears
  // the reward callback.
  if (showing_->format == Format::Rewarded && !showing_->rewardEarned && showing_->elapsed >= showing_->length) earnReward();
  if (options_.autoFinish && showing_->elapsed >= showing_->length) close();
}

void SandboxAdNetwork::earnReward() {
  showing_->rewardEarned = true;
  ++rewardsEarned_;
  schedule(now(), {}, [cb = showingReward_, reward = Reward{config_.rewardType, config_.rewardAmount}] { if (cb) cb(reward); });
}

void SandboxAdNetwork::close() {
  if (!showing_) return;
  // Queued before the reset below, which lets go of the ad whose handler is read here.
  schedule(now(), {}, [cb = showingAd_->handlers().onAdFullScreenContentClosed] { if (cb) cb(); });
  showing_.reset();
  showingAd_.reset();
  showingReward_ = {};
}

void SandboxAdNetwork::finishShowing() {
  if (!showing_) return;
  if (showing_->elapsed < showing_->length) showing_->elapsed = showing_->length;
  // The reward is scheduled before close() so that its sequence number puts it ahead of the closed
  // event, and because close() clears showingReward_.
  if (showing_->format == Format::Rewarded && !showing_->rewardEarned) earnReward();
  close();
}

void SandboxAdNetwork::closeShowing() { close(); }

void SandboxAdNetwork::clickShowing() {
  if (!showing_) return;
  ++clicks_;
  schedule(now(), {}, [cb = showingAd_->handlers().onAdClicked] { if (cb) cb(); });
}

void SandboxAdNetwork::playShowing(double seconds) {
  if (!showing_) return;
  showing_->elapsed += seconds;
  if (showing_->format == Format::Rewarded && !showing_->rewardEarned && showing_->elapsed >= showing_->length) earnReward();
}

void SandboxAdNetwork::tap(engine::Vec2 point, engine::Vec2 screen) {
  if (!showing_ || showing_->elapsed < kTapGuardSeconds) return;
  // While the confirm box is open, only its two buttons react; a tap anywhere else is swallowed
  // and reports no click.
  if (showing_->confirmingClose) {
    if (AdLayout::confirmClose(screen).contains(point))
      close();  // closed early: the reward is lost
    else if (AdLayout::confirmResume(screen).contains(point))
      showing_->confirmingClose = false;
    return;
  }
  if (AdLayout::closeButton(screen).contains(point)) {
    // A tap where the button will appear is ignored, not taken as a click on the ad.
    if (!showing_->closeAvailable()) return;
    if (showing_->format == Format::Rewarded && !showing_->rewardEarned)
      showing_->confirmingClose = true;
    else
      close();
    return;
  }
  clickShowing();
}

// ---- layout

int ShowingAd::secondsLeft() const {
  const double left = length - elapsed;
  // Rounds up, so 2.3 seconds left reads 3. The small subtraction keeps a rounding error such as
  // 3.0000000001 from reading 4.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

// Uses the shorter side, so 1080 by 1920 and 1920 by 1080 both give 3 pixels per unit.
float AdLayout::scale(engine::Vec2 screen) { return std::min(screen.x, screen.y) / 360.0f; }

engine::Rect AdLayout::banner(const BannerState& b, engine::Vec2 screen) { return banner(b.size, b.position, screen); }

// On a 1080 by 1920 screen a 320 by 50 banner is 960 by 150 pixels, and at Top it starts at x 60,
// y 1770. kFullWidth is a marker, not a width, so it must be tested before scaling.
engine::Rect AdLayout::banner(AdSize size, AdPosition position, engine::Vec2 screen) {
  const float k = scale(screen);
  const bool fullWidth = size.width == AdSize::kFullWidth;
  const float w = fullWidth ? screen.x : size.width * k;
  const float h = size.height * k;
  const float left = 0, centre = (screen.x - w) / 2, right = screen.x - w;
  const float bottom = 0, middle = (screen.y - h) / 2, top = screen.y - h;
  switch (position) {
    case AdPosition::Top: return {centre, top, w, h};
    case AdPosition::Bottom: return {centre, bottom, w, h};
    case AdPosition::TopLeft: return {left, top, w, h};
    case AdPosition::TopRight: return {right, top, w, h};
    case AdPosition::BottomLeft: return {left, bottom, w, h};
    case AdPosition::BottomRight: return {right, bottom, w, h};
    case AdPosition::Center: break;
  }
  return {centre, middle, w, h};
}

// At scale 3 on 1080 by 1920 this is a square of 120 pixels at x 924, y 1764, 36 pixels from the
// top and right edges.
engine::Rect AdLayout::closeButton(engine::Vec2 screen) {
  const float k = scale(screen);
  const float size = 40 * k, margin = 12 * k;
  return {screen.x - size - margin, screen.y - size - margin, size, size};
}

engine::Rect AdLayout::confirmBox(engine::Vec2 screen) {
  const float k = scale(screen);
  const float w = 300 * k, h = 170 * k;
  return {(screen.x - w) / 2, (screen.y - h) / 2, w, h};
}

engine::Rect AdLayout::confirmClose(engine::Vec2 screen) {
  const engine::Rect box = confirmBox(screen);
  const float k = scale(screen);
  return {box.x + 16 * k, box.y + 16 * k, 126 * k, 44 * k};
}

// The 142 is the button's width of 126 plus a margin of 16. Across the box's 300 units the two
// buttons leave 16 at each side and 16 between them, so their tap areas do not overlap.
engine::Rect AdLayout::confirmResume(engine::Vec2 screen) {
  const engine::Rect box = confirmBox(screen);
  const float k = scale(screen);
  return {box.xMax() - 142 * k, box.y + 16 * k, 126 * k, 44 * k};
}

}  // namespace sdk::ads::sandbox

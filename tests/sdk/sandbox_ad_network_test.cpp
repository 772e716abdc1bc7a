// The sandbox ad network: its config file and switch, unknown units, the worker thread its
// callbacks arrive on, timed delivery on the simulated clock, scripted delivery, and the ad on
// screen (rewards, early close, clicks).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/audio.h"
#include "engine/harness.h"
#include "engine/main_thread_queue.h"
#include "sdk/ads/ads_service.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"

namespace {

using namespace sdk::ads;
using namespace sdk::ads::sandbox;

// The asset directory comes from the VEXLOT_ASSET_DIR macro, so the build decides which copy of
// the assets the tests read.
std::string repoAsset(const std::string& relative) { return std::string(VEXLOT_ASSET_DIR) + "/" + relative; }

// Baseline that the network tests share. Minimum and maximum latency are equal, so a timed load
// has one known delay of 0.5 s. One adapter is ready and the other is not, which lets a test tell
// the two states apart. The unit ids are built as "unit/" plus the format's key, so a test can
// write "unit/rewarded" by hand, and an id such as "prod/banner" is unknown.
SandboxConfig oneUnitEach() {
  SandboxConfig c;
  c.adapters = {{"test.MobileAdsAdapter", true, "Ready", 5}, {"test.OtherAdapter", false, "Timed out", 0}};
  for (int f = 0; f < kFormatCount; ++f) c.units[static_cast<size_t>(f)] = {std::string("unit/") + formatKey(static_cast<Format>(f))};
  c.latencyMin = c.latencyMax = 0.5;
  c.initDelay = 0.25;
  c.rewardedVideoSeconds = 10;
  c.closeAfterSeconds = 3;
  return c;
}

TEST(SandboxConfig, ShippedFileParsesAndKnowsTheTestUnits) {
  SandboxConfig c = loadSandboxConfig(repoAsset("ads/sandbox.json"));
  bool mobileAds = false;
  // Both conditions must hold for the same adapter: a ready adapter of another class plus a
  // MobileAds one that is not ready would leave the flag false.
  for (const AdapterConfig& a : c.adapters) mobileAds |= a.ready && a.className.find("MobileAds") != std::string::npos;
  EXPECT_TRUE(mobileAds);
  EXPECT_GT(c.adapters.size(), 1u);
  for (int f = 0; f < kFormatCount; ++f) EXPECT_FALSE(c.unitsOf(static_cast<Format>(f)).empty()) << formatKey(static_cast<Format>(f));
}

// Feeds the parser one bad text at a time and looks for the expected message inside what() as a
// substring, so the exception may carry more text around it. A failed case does not stop the loop,
// and an exception of another type escapes and fails the test.
TEST(SandboxConfig, BadInputIsOneErrorNamingFileAndPlace) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\n  \"seed\": 1,\n  \"fill\": {\"banner\": }\n}", "bad.json: line 3, column 22: invalid JSON: syntax error"},
      {R"({"fil": {}})", "bad.json: at /fil: unknown key \"fil\""},
      {R"({"fill": {"banner": 1.5}})", "bad.json: at /fill/banner: expected a number from 0 to 1, found 1.5"},
      {R"({"fill": {"poster": 1}})", "bad.json: at /fill/poster: unknown key"},
      {R"({"latency": [2, 1]})", "bad.json: at /latency: the longest load is shorter than the shortest"},
      {R"({"adapters": [{"ready": true}]})", "bad.json: at /adapters/0: an adapter needs a \"className\""},
      {R"({"adapters": [{"className": "a", "ready": "yes"}]})", "bad.json: at /adapters/0/ready: expected true or false, found string"},
      {R"({"units": {"banner": ["ok", ""]}})", "bad.json: at /units/banner/1: expected a non-empty string"},
      {R"({"paid": {"currency": "DOLLAR"}})", "bad.json: at /paid/currency: expected a three-letter currency code"},
      {R"({"paid": {"banner": -1}})", "bad.json: at /paid/banner: expected an integer from 0"},
      {R"({"errors": {"unknownUnit": "no such unit"}})", "bad.json: at /errors/unknownUnit: the message must name the unit with {id}"},
      {R"({"workers": 0})", "bad.json: at /workers: expected an integer from 1 to 16"},
      {R"([1, 2])", "bad.json: at /: expected an object, found array"},
  };
  // The brackets are balanced, so depth is the one thing wrong inside them. With 100000 levels, a
  // parser that recursed without a limit could exhaust the stack and take the whole test program
  // down; the expected error shows that it stops at 64.
  const std::string deep = R"({"units": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const Case& c : cases) {
    try {
      parseSandboxConfig(c.text, "bad.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SandboxConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  try {
    parseSandboxConfig(deep, "bad.json");
    ADD_FAILURE() << "accepted deep nesting";
  } catch (const SandboxConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.json: invalid JSON: nested deeper than 64 levels"), std::string::npos) << e.what();
  }
  EXPECT_THROW(loadSandboxConfig("/nonexistent/ads.json"), SandboxConfigError);
  // Not a regular file: one error at once, never a wait on a FIFO's writer.
  for (const char* path : {"/dev/zero", "/tmp"}) EXPECT_THROW(loadSandboxConfig(path), SandboxConfigError) << path;
}

// applyMode edits a loaded configuration in place, so each mode starts from a fresh oneUnitEach().
// Off leaves no adapter ready, while NoFill sets every format's fill to 0. An unknown mode name
// yields a result that tests false, not an exception.
TEST(SandboxConfig, ModesAdjustTheFile) {
  SandboxConfig off = oneUnitEach();
  applyMode(off, Mode::Off);
  for (const AdapterConfig& a : off.adapters) EXPECT_FALSE(a.ready);
  SandboxConfig none = oneUnitEach();
  applyMode(none, Mode::NoFill);
  for (double f : none.fill) EXPECT_EQ(f, 0);
  EXPECT_FALSE(parseMode("sometimes"));
  EXPECT_EQ(parseMode("flaky"), Mode::Flaky);
}

// A headless runtime with the sandbox installed; callbacks record their thread and post to the
// main-thread queue, as a game would.
class SandboxTest : public ::testing::Test {
 protected:
  // Declared before net, so the fixture drops its own reference to the network before the harness
  // and its runtime are destroyed.
  engine::Harness h;
  std::shared_ptr<SandboxAdNetwork> net;
  std::vector<std::string> arrived;  // main thread only
  std::atomic<int> onMainThread{0};
  // Taken while the fixture is constructed, on the thread that will step the harness. note()
  // compares against it to tell main-thread calls from worker calls.
  std::thread::id mainId = std::this_thread::get_id();

  // Must run before a test uses net, which is null until then. Delivery is timed unless the test
  // asks for scripted; the consent and log options keep their defaults, so a test that needs those
  // fills in SandboxOptions itself.
  void install(SandboxConfig c, Delivery d = Delivery::Timed) {
    SandboxOptions o;
    o.delivery = d;
    net = SandboxAdNetwork::install(h.runtime(), std::move(c), o);
  }
  // A callback for the network: notes whether it ran on the main thread, then posts.
  std::function<void()> note(std::string what) {
    // The label is captured by value because the callback runs long after note() has returned. The
    // thread check happens right here, on whichever thread the network calls from, but arrived is
    // touched only inside the posted closure, which the main thread runs; that is why the vector
    // needs no lock.
    return [this, what] {
      if (std::this_thread::get_id() == mainId) ++onMainThread;
      h.runtime().mainThread().post([this, what] { arrived.push_back(what); });
    };
  }
  // Unscaled time is used because the scaled game time stands still while a full-screen ad shows,
  // and a test measures how long an ad stays up.
  double now() { return h.runtime().time().unscaledTime; }
};

TEST_F(SandboxTest, CallbacksArriveOnAWorkerAfterTheirDelayInSimulatedTime) {
  install(oneUnitEach());
  ASSERT_EQ(installed(h.runtime()), net.get());
  double seen = -1;
  std::vector<std::string> adapters;
  // The adapter lines are written on the worker before cb() posts. The test reads them after that
  // post has run on the main thread, so the order of these two steps is what makes the read sound.
  net->initialize([&, cb = note("init")](const InitializationStatus& s) {
    for (auto& [name, status] : s.adapters) adapters.push_back(name + (status.initializationState == AdapterState::Ready ? " ready" : " not ready"));
    cb();
  });
  const double start = now();
  // The 5 s limit is simulated time: a lost callback ends the loop with seen still at -1 and fails
  // the checks instead of hanging. At 60 frames a second 0.25 s is 15 frames, so the callback is
  // expected after the 16th, and the tolerance of 1.5 frames accepts 15 to 17.
  while (arrived.empty() && now() - start < 5) {
    h.stepFrames(1);
    if (!arrived.empty()) seen = now() - start;
  }
  EXPECT_EQ(arrived, std::vector<std::string>{"init"});
  EXPECT_EQ(onMainThread, 0);
  EXPECT_EQ(adapters, (std::vector<std::string>{"test.MobileAdsAdapter ready", "test.OtherAdapter not ready"}));
  // Released in the frame that reaches 0.25 s, handled at the start of the next one.
  EXPECT_NEAR(seen, 0.25 + 1.0 / 60, 1.5 / 60);
}

TEST_F(SandboxTest, LoadsFillFailAndNameUnknownUnits) {
  SandboxConfig c = oneUnitEach();
  // The rewarded unit stays known but never fills, so its "No fill." can be told apart from the
  // error for an unknown unit.
  c.fill[static_cast<size_t>(Format::Rewarded)] = 0;
  install(c, Delivery::Scripted);
  std::vector<std::string> results;  // written on the worker, read after deliverAll returns
  auto record = [&results](const char* what) {
    // The ad parameter is generic because each format hands over a different pointer type, and one
    // recorder serves all three. A null ad is written as "none", followed by the error's message
    // if there is one.
    return [&results, what](auto ad, std::optional<AdError> e) { results.push_back(std::string(what) + (ad ? " ad" : " none") + (e ? ": " + e->message : "")); };
  };
  net->loadInterstitial("unit/interstitial", {}, record("interstitial"));
  net->loadRewarded("unit/rewarded", {}, record("rewarded"));
  net->loadAppOpen("prod/app-open", ScreenOrientation::Portrait, {}, record("app-open"));
  // Loads that are bound to fail wait in the queue like the one that fills: none of them calls
  // back from inside the load call.
  EXPECT_EQ(net->pendingDeliveries(), 3u);
  // At 60 frames a second this is 2 s, well past the configured 0.5 s latency, so a timed network
  // would have delivered by now.
  h.stepFrames(120);  // scripted: time releases nothing
  EXPECT_TRUE(results.empty());
  // Returns the number of deliveries released, and comes back after their callbacks have run, so
  // results can be read at once. The expected list also fixes that they run in the order of the
  // requests.
  EXPECT_EQ(net->deliverAll(), 3u);
  EXPECT_EQ(results, (std::vector<std::string>{"interstitial ad", "rewarded none: No fill.",
                                               "app-open none: Ad unit 'prod/app-open' is not known to this network."}));

  auto banner = net->createBannerView("prod/banner", AdSize::banner(), AdPosition::Bottom);
  std::string failed;
  // A banner reports through its events and not through a callback given to the load, so the
  // handler has to be in place before the delivery runs.
  banner->events.onAdLoadFailed = [&failed](const AdError& e) { failed = e.message; };
  banner->loadAd({});
  net->deliverAll();
  EXPECT_EQ(failed, "Ad unit 'prod/banner' is not known to this network.");
}

TEST_F(SandboxTest, ScriptedDeliveryRunsOneAtATimeInOrder) {
  install(oneUnitEach(), Delivery::Scripted);
  net->initialize([cb = note("init")](const InitializationStatus&) { cb(); });
  net->loadInterstitial("unit/interstitial", {}, [cb = note("interstitial")](auto, auto) { cb(); });
  // Returns true once one waiting delivery has been run. The callback has only posted by then, so
  // it takes a frame to drain the main-thread queue before arrived shows it.
  ASSERT_TRUE(net->deliverNext());
  h.stepFrames(1);
  EXPECT_EQ(arrived, std::vector<std::string>{"init"});
  ASSERT_TRUE(net->deliverNext());
  // With both requests delivered the queue is empty, and an empty queue answers false instead of
  // waiting.
  EXPECT_FALSE(net->deliverNext());
  h.stepFrames(1);
  EXPECT_EQ(arrived, (std::vector<std::string>{"init", "interstitial"}));
  EXPECT_EQ(onMainThread, 0);
}

// Loads one rewarded ad and returns it (scripted delivery).
std::shared_ptr<RewardedAd> loadRewarded(SandboxAdNetwork& net) {
  // Stays null when the load does not fill, so callers assert on the result. Capturing it by
  // reference works because deliverAll() returns after the callback has run, while this function
  // is still active.
  std::shared_ptr<RewardedAd> out;
  net.loadRewarded("unit/rewarded", {}, [&out](std::shared_ptr<RewardedAd> ad, auto) { out = ad; });
  // Releases everything that is pending, not just this load: a banner requested earlier is
  // delivered here too.
  net.deliverAll();
  return out;
}

TEST_F(SandboxTest, RewardedVideoPaysOnceWhenWatchedAndNothingWhenClosedEarly) {
  install(oneUnitEach(), Delivery::Scripted);
  struct Case {
    const char* name;
    std::function<void(SandboxAdNetwork&)> act;
    int rewards;
  };
  // The length is the 10 s set in oneUnitEach(). playShowing(10) reaches it and earns the reward,
  // and the further 5 s must not earn a second one. At 9.9 s the video is still short of its
  // length, so closing it pays nothing.
  const Case cases[] = {
      {"finished", [](SandboxAdNetwork& n) { n.finishShowing(); }, 1},
      {"closed early", [](SandboxAdNetwork& n) { n.closeShowing(); }, 0},
      {"played to its length, then closed", [](SandboxAdNetwork& n) { n.playShowing(10); n.playShowing(5); n.closeShowing(); }, 1},
      {"played nearly to its length", [](SandboxAdNetwork& n) { n.playShowing(9.9); n.closeShowing(); }, 0},
  };
  for (const Case& c : cases) {
    // Each case needs its own ad, because an ad can be shown once.
    std::shared_ptr<RewardedAd> ad = loadRewarded(*net);
    ASSERT_TRUE(ad && ad->canShowAd()) << c.name;
    std::vector<std::string> events;
    // The handlers append to a plain vector from the worker. That holds because the test reads it
    // after deliverAll() has returned.
    ad->events.onAdFullScreenContentOpened = [&] { events.push_back("opened"); };
    ad->events.onAdImpressionRecorded = [&] { events.push_back("impression"); };
    ad->events.onAdPaid = [&](const AdValue& v) { events.push_back("paid " + v.currencyCode + " " + std::to_string(v.value)); };
    ad->events.onAdFullScreenContentClosed = [&] { events.push_back("closed"); };
    int rewards = 0;
    // Without this the ad may end by itself, and the case would no longer decide how far the video
    // was played.
    net->setAutoFinish(false);
    ad->show([&rewards](const Reward&) { ++rewards; });
    // The ad is used up from the moment show() is called, not from when it closes.
    EXPECT_FALSE(ad->canShowAd()) << c.name;
    ASSERT_TRUE(net->showingFullScreen());
    c.act(*net);
    // Events and rewards are queued in scripted mode just as loads are, so they have to be
    // released before they can be counted.
    net->deliverAll();
    EXPECT_FALSE(net->showingFullScreen());
    EXPECT_EQ(rewards, c.rewards) << c.name;
    // The same four events in the same order are expected in every case: closing early costs the
    // reward but not the impression or the paid event.
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD 14000", "closed"})) << c.name;
  }
}

TEST_F(SandboxTest, HeadlessFullScreenAdsCloseThemselvesOnceWatched) {
  install(oneUnitEach());
  std::shared_ptr<InterstitialAd> ad;
  // The worker does not assign ad itself. It posts the assignment, so the condition polled by
  // runUntil() reads a pointer that is written on the main thread, and the copy in the closure
  // keeps the ad alive until then.
  net->loadInterstitial("unit/interstitial", {}, [&ad, this](std::shared_ptr<InterstitialAd> a, auto) {
    h.runtime().mainThread().post([&ad, a] { ad = a; });
  });
  ASSERT_TRUE(h.runUntil([&] { return ad != nullptr; }, 2));
  // Atomic because the handlers run on the worker while the main thread polls the values.
  std::atomic<int> closed{0}, clicks{0};
  ad->events.onAdFullScreenContentClosed = [&] { ++closed; };
  ad->events.onAdClicked = [&] { ++clicks; };
  ad->show();
  const double shownAt = now();
  net->clickShowing();
  h.stepFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(h.runUntil([&] { return closed.load() == 1; }, 10));
  // The 3 s is closeAfterSeconds from oneUnitEach(). Two frames of slack cover the close event's
  // way back through the worker.
  EXPECT_NEAR(now() - shownAt, 3, 2.0 / 60);
  // A shown ad is used up: showing it again fails with the network's message.
  std::string failure;
  ad->events.onAdFullScreenContentFailed = [&](const AdError& e) { failure = e.message; };
  // The second show() does not throw; it reports through the failed event, which needs frames to
  // arrive under timed delivery.
  ad->show();
  h.stepFrames(2);
  EXPECT_EQ(failure, "The ad has already been shown.");
  // The refused second attempt is not counted as a show.
  EXPECT_EQ(net->shown(Format::Interstitial), 1);
}

TEST_F(SandboxTest, BannersReportImpressionOnceVisibleAndNothingAfterDestroy) {
  install(oneUnitEach(), Delivery::Scripted);
  auto view = net->createBannerView("unit/mediumRectangle", AdSize::mediumRectangle(), AdPosition::Center);
  std::vector<std::string> events;
  view->events.onAdLoaded = [&] { events.push_back("loaded"); };
  view->events.onAdImpressionRecorded = [&] { events.push_back("impression"); };
  view->events.onAdPaid = [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.value)); };
  view->loadAd({});
  // Hidden before the load is delivered, so the banner becomes loaded without having been visible
  // for a single frame.
  view->hide();
  net->deliverAll();
  h.stepFrames(2);
  // The second delivery would bring out an impression if the two frames had wrongly recorded one.
  net->deliverAll();
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});  // hidden: no impression yet
  view->show();
  // The impression is noticed by a frame that finds the banner visible, not by show() itself, so a
  // step has to come between show() and the delivery.
  h.stepFrames(1);
  net->deliverAll();
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression", "paid 900"}));
  ASSERT_EQ(net->banners().size(), 1u);
  EXPECT_EQ(net->banners()[0].size, AdSize::mediumRectangle());

  // Destroying the view while this load is still pending is the case under test: the delivery
  // counts as released, yet no event may reach the old handlers.
  view->loadAd({});
  view->destroy();
  EXPECT_EQ(net->deliverAll(), 1u);  // released, but dropped: its view is gone
  EXPECT_EQ(events.size(), 3u);
  EXPECT_TRUE(net->banners().empty());
}

// The ad holds the focus: game time, updates and sound stand still, and taps go to the ad.
struct Ticker : engine::Behaviour {
  int updates = 0;
  void onUpdate() override { ++updates; }
};

TEST_F(SandboxTest, WhileAFullScreenAdShowsTheGameStandsStillAndTapsAreTheAds) {
  install(oneUnitEach(), Delivery::Scripted);
  // The test drives the ad with taps, so it must stay up until its close button is used.
  net->setAutoFinish(false);
  engine::Scene& scene = h.runtime().newScene();
  Ticker& ticker = scene.create("Ticker").add<Ticker>();
  auto tune = std::make_shared<engine::AudioClip>();
  tune->name = "tune";
  tune->sampleRate = 1000;
  // At 1000 samples a second this is a 10 s tune. The music plays for a few frames only, so it
  // never wraps round to the start, which would upset the later check that its position has moved
  // on.
  tune->samples.assign(10000, 0.25f);
  engine::AudioSource& music = scene.create("Music").add<engine::AudioSource>();
  music.clip = tune;
  music.loop = true;
  music.play();
  h.stepFrames(2);
  ASSERT_GT(music.time(), 0);
  std::shared_ptr<RewardedAd> ad = loadRewarded(*net);
  ASSERT_TRUE(ad);
  std::atomic<int> rewards{0}, clicks{0}, closed{0};
  ad->events.onAdClicked = [&] { ++clicks; };
  ad->events.onAdFullScreenContentClosed = [&] { ++closed; };
  ad->show([&](const Reward&) { ++rewards; });
  // The baselines are read straight after show(), before any frame is stepped, so a single update
  // or audio step under the ad would show up as a difference.
  const int updates = ticker.updates;
  const double gameTime = h.runtime().time().time, musicAt = music.time();
  const engine::Vec2 screen = h.runtime().screenSize();
  // A tap in the ad's first half second was meant for the screen it came over: nothing.
  h.tap(screen * 0.5f);
  // One second of frames, enough to run past the half-second guard and to give the game every
  // chance to move if it were not paused.
  h.stepFrames(60);
  net->deliverAll();
  EXPECT_EQ(ticker.updates, updates);
  // Exact comparison on purpose: a clock that stands still keeps the very same value, and a
  // tolerance would hide a slow drift.
  EXPECT_EQ(h.runtime().time().time, gameTime);
  EXPECT_EQ(music.time(), musicAt);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(net->showing()->confirmingClose);
  h.tap(screen * 0.5f);  // the ad's body, once it has been up a while
  net->deliverAll();
  EXPECT_EQ(clicks, 1);
  // The close button of a rewarded video asks first; Resume goes on watching.
  h.tap(AdLayout::closeButton(screen).center());
  ASSERT_TRUE(net->showing() && net->showing()->confirmingClose);
  const double watched = net->showing()->elapsed;
  h.stepFrames(30);
  EXPECT_EQ(net->showing()->elapsed, watched);  // the video waits for the answer
  h.tap(AdLayout::confirmResume(screen).center());
  EXPECT_FALSE(net->showing()->confirmingClose);
  // Watched to its end, the close button closes it with the reward.
  h.advance(10);
  // The 10 s just advanced cover the whole video, so this tap closes the ad at once and no
  // question comes up.
  h.tap(AdLayout::closeButton(screen).center());
  EXPECT_FALSE(net->showingFullScreen());
  net->deliverAll();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closed, 1);
  h.stepFrames(2);
  EXPECT_GT(ticker.updates, updates);
  EXPECT_GT(music.time(), musicAt);
  EXPECT_FALSE(h.runtime().focusLost());

  // Closed early and confirmed: no reward.
  ad = loadRewarded(*net);
  ad->show([&](const Reward&) { ++rewards; });
  h.tap(AdLayout::closeButton(screen).center());
  EXPECT_FALSE(net->showing()->confirmingClose) << "the close button in the first half second";
  h.advance(SandboxAdNetwork::kTapGuardSeconds);
  // Two taps are needed: the first brings up the question, the second confirms it. The reward
  // count then stays at the 1 earned by the first ad.
  h.tap(AdLayout::closeButton(screen).center());
  h.tap(AdLayout::confirmClose(screen).center());
  EXPECT_FALSE(net->showingFullScreen());
  net->deliverAll();
  EXPECT_EQ(rewards, 1);
}

// Sees the taps that reach game code (and, through the same events, the UI).
struct TapCounter : engine::Behaviour {
  int taps = 0;
  // Adds at most one per frame, which is enough because the test lets a frame handle each tap
  // before the next.
  void onUpdate() override { taps += input().pointerDown() ? 1 : 0; }
};

TEST_F(SandboxTest, ABannerTakesThePressesThatStartOnItAndTheirReleaseOnItIsAClick) {
  install(oneUnitEach(), Delivery::Scripted);
  TapCounter& game = h.runtime().newScene().create("Game").add<TapCounter>();
  auto banner = net->createBannerView("unit/banner", AdSize::banner(), AdPosition::Bottom);
  std::atomic<int> clicks{0};
  banner->events.onAdClicked = [&] { ++clicks; };
  const engine::Vec2 screen = h.runtime().screenSize();
  // The frame can be asked for before anything has loaded. It has to equal the rectangle the
  // layout gives for the banner, or the taps below would aim at the wrong place.
  const engine::Rect frame = net->bannerFrame(AdSize::banner(), AdPosition::Bottom, screen);
  EXPECT_EQ(frame, AdLayout::banner(net->banners()[0], screen));
  // Not loaded yet: nothing is drawn there, the game gets the tap.
  h.tap(frame.center());
  EXPECT_EQ(game.taps, 1);
  banner->loadAd({});
  net->deliverAll();
  // The delivery marks the banner as loaded; a frame follows before the first tap is aimed at it.
  h.stepFrames(1);

  h.tap(frame.center());
  net->deliverAll();
  EXPECT_EQ(game.taps, 1) << "the game under the banner gets nothing";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(net->clicks(), 1);
  // Just above it, the game's.
  h.tap({frame.center().x, frame.yMax() + 2});
  EXPECT_EQ(game.taps, 2);
  // A press that leaves the banner is still the banner's, and no click.
  engine::Input& input = h.runtime().input();
  // Raw events instead of h.tap(), so that press and release can lie in different places. All
  // three are handled in one frame. The press starts on the banner and ends 40 pixels above it, so
  // the game must not see it and no click is counted.
  input.queue({engine::PointerEvent::Kind::Down, frame.center()});
  input.queue({engine::PointerEvent::Kind::Move, {frame.center().x, frame.yMax() + 40}});
  input.queue({engine::PointerEvent::Kind::Up, {frame.center().x, frame.yMax() + 40}});
  h.stepFrames(1);
  net->deliverAll();
  EXPECT_EQ(game.taps, 2);
  EXPECT_EQ(net->clicks(), 1);
  // Hidden, it takes nothing.
  banner->hide();
  h.tap(frame.center());
  EXPECT_EQ(game.taps, 3);
  EXPECT_EQ(net->clicks(), 1);
}

TEST(AdKind, ConsentSignalsDecideWhichKindOfAdIsServed) {
  struct Case {
    ConsentSignals signals;
    AdKind kind;
  };
  // With consent required, the first digit decides whether anything above Limited is possible:
  // "0111" is Limited although the others are granted. The second digit then separates
  // Personalised ("1111") from NonPersonalised ("1011"). When consent is not required the digits
  // do not matter, as "0000" shows.
  const Case cases[] = {
      {{false, ""}, AdKind::Personalised},        // consent not required
      {{false, "0000"}, AdKind::Personalised},
      {{true, ""}, AdKind::Limited},              // required, not answered
      {{true, "1111"}, AdKind::Personalised},
      {{true, "1011"}, AdKind::NonPersonalised},  // storage, no personalised advertising
      {{true, "0111"}, AdKind::Limited},          // no storage
      {{true, "0000"}, AdKind::Limited},
  };
  for (const Case& c : cases) EXPECT_EQ(adKindFor(c.signals), c.kind) << c.signals.purposeConsents;
}

TEST_F(SandboxTest, EachFilledLoadServesByTheConsentSignalsOfItsMomentAndSaysWhichKind) {
  ConsentSignals signals{true, "1000"};
  std::vector<std::string> notes;
  SandboxOptions o;
  o.delivery = Delivery::Scripted;
  // Captured by reference, so the network sees a change to signals the next time it asks.
  o.consent = [&] { return signals; };
  o.log = [&](const std::string& line) { notes.push_back(line); };
  // Installed directly because the fixture's install() passes on nothing but the delivery mode.
  net = SandboxAdNetwork::install(h.runtime(), oneUnitEach(), o);
  auto banner = net->createBannerView("unit/banner", AdSize::banner(), AdPosition::Bottom);
  // Requested under "1000" but delivered after the change to "1100". It must still come out
  // non-personalised, which shows that the signals are read at the request and not at the
  // delivery.
  banner->loadAd({});
  signals.purposeConsents = "1100";  // the answer changes: loads from now on serve by it
  // The helper's deliverAll() also releases the banner load that has been waiting since before the
  // change.
  std::shared_ptr<RewardedAd> video = loadRewarded(*net);
  ASSERT_TRUE(video);
  net->deliverAll();
  EXPECT_EQ(net->banners()[0].kind, AdKind::NonPersonalised);
  video->show([](const Reward&) {});
  ASSERT_TRUE(net->showing());
  EXPECT_EQ(net->showing()->kind, AdKind::Personalised);
  EXPECT_EQ(net->served(AdKind::NonPersonalised), 1);
  EXPECT_EQ(net->served(AdKind::Personalised), 1);
  EXPECT_EQ(notes, (std::vector<std::string>{"ad network: served a non-personalised banner ad (consent purposes 1000)",
                                             "ad network: served a personalised rewarded ad (consent purposes 1100)"}));
  // A load that does not fill serves nothing.
  net->loadInterstitial("unknown/unit", {}, [](auto, auto) {});
  EXPECT_EQ(notes.size(), 2u);
}

TEST(AdLayout, BannersSitAtTheirAnchorScaledToTheScreen) {
  const engine::Vec2 screen{720, 1280};  // 2 pixels per unit
  struct Case {
    AdSize size;
    AdPosition position;
    engine::Rect expected;
  };
  // Rectangles are x, y, width and height with y growing upwards. A 320 by 50 banner becomes 640
  // by 100 pixels; centred, it starts at (720 - 640) / 2 = 40, and at the top its lower edge is
  // 1280 - 100 = 1180. The 300 by 250 rectangle becomes 600 by 500, so the centre puts it at (60,
  // 390) and the right edge at 720 - 600 = 120. The full-width size takes all 720 pixels.
  const Case cases[] = {
      {AdSize::banner(), AdPosition::Bottom, {40, 0, 640, 100}},
      {AdSize::banner(), AdPosition::TopLeft, {0, 1180, 640, 100}},
      {AdSize::mediumRectangle(), AdPosition::Center, {60, 390, 600, 500}},
      {AdSize::mediumRectangle(), AdPosition::BottomRight, {120, 0, 600, 500}},
      {AdSize::anchoredAdaptive(AdSize::kFullWidth), AdPosition::Top, {0, 1180, 720, 100}},
  };
  for (const Case& c : cases) {
    BannerState b;
    b.size = c.size;
    b.position = c.position;
    EXPECT_EQ(AdLayout::banner(b, screen), c.expected) << static_cast<int>(c.position);
  }
}

}  // namespace

// The two analytics handlers in a scene of their own: start-up, the design and progression
// events with their formats and limits, the event logger, and the connectivity probe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/startup.h"
#include "engine/console.h"
#include "engine/device.h"
#include "engine/harness.h"
#include "recording_sdk.h"
#include "services/firebase_event_handler.h"
#include "services/firebase_handler.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refusing_port.h"

namespace {

using analyticstest::Installed;
using analyticstest::RecordingSdk;
using testutil::Answer;
using testutil::LoopbackServer;
using testutil::RefusingPort;
using testutil::Request;
using sdk::analytics::DependencyStatus;

struct Handlers : ::testing::Test {
  std::filesystem::path dir;
  Installed<RecordingSdk> sdk{std::make_shared<RecordingSdk>()};
  std::unique_ptr<engine::Harness> h;

  Handlers() {
    app::registerAllTypes();
    char tmpl[] = "/tmp/vexlot-analytics-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Handlers() override {
    h.reset();
    std::filesystem::remove_all(dir);
  }

  // A scene with `copies` objects carrying both handlers, probing `probeUrl`; loaded, first frame run.
  void start(const std::string& probeUrl, engine::Reachability net = engine::Reachability::LocalNetwork, int copies = 1) {
    std::string objects;
    for (int i = 0; i < copies; ++i)
      objects += std::string(i ? "," : "") + R"({"name": "Analytics)" + std::to_string(i) +
                 R"(", "components": [{"type": "FirebaseHandler", "probeUrl": ")" + probeUrl +
                 R"("}, {"type": "FirebaseEventHandler"}]})";
    std::ofstream(dir / "analytics.json") << R"({"objects": [)" + objects + "]}";
    engine::RuntimeOptions options;
    options.buildList = {(dir / "analytics.json").string()};
    h = std::make_unique<engine::Harness>(options);
    h->device().overrideReachability(net);
    h->loadScene(0);
    h->stepFrames(1);
  }
  FirebaseEventHandler& events() { return *FirebaseEventHandler::instance; }
  // The checks started so far have completed on their threads, and a frame has run the work
  // they posted.
  void checksDone() {
    ASSERT_TRUE(sdk->checksCompleted());
    h->stepFrames(1);
  }
  bool initialised() {
    checksDone();
    return FirebaseEventHandler::instance && events().firebaseInitialized;
  }
  // Frames (each after a short real pause) until pred holds: for work of other threads (the web
  // request, a check's continuation) that frames alone do not wait for.
  bool waitFor(const std::function<bool()>& pred, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      h->stepFrames(1);
    }
    return pred();
  }
  bool has(const std::string& line) { return h->console().contains(line); }
};

TEST_F(Handlers, EventHandlerStartsAtItsFirstFrameAndSendsItsFormats) {
  LoopbackServer server;
  start(server.url());
  ASSERT_TRUE(initialised());
  EXPECT_TRUE(has("ZQ >>Enabling data collection Firebase."));
  EXPECT_TRUE(h->console().enabled());
  h->console().clear();

  events().Analytics_DesignEvent("level select");
  events().Analytics_DesignEvent(std::string(37, 'd'));
  events().Analytics_DesignEvent(std::string(38, 'e'));  // too long: written, not sent
  events().Analytics_ProgressionEvent_Start("World1", 3);
  events().Analytics_ProgressionEvent_Complete("World 2", 10);  // spaces of the world stay
  events().Analytics_ProgressionEvent_Failed(std::string(30, 'w'), 12);  // 48 characters: nothing

  EXPECT_EQ(sdk->events(), (std::vector<std::string>{"FB_level_select", "FB_" + std::string(37, 'd'),
                                                     "FB_World1Level_3_Start", "FB_World 2Level_10_Complete"}));
  EXPECT_EQ(h->console().texts(),
            (std::vector<std::string>{"Analytics Design Event : level_select", "Analytics Design Event : " + std::string(37, 'd'),
                                      "Analytics Design Event : " + std::string(38, 'e'), "FB_World1_Level_3_Start",
                                      "FB_World 2_Level_10_Complete"}));
}

TEST_F(Handlers, EventsBeforeASuccessfulCheckAreDroppedSilently) {
  struct Case {
    DependencyStatus status;
    bool throws, throwsOther;
    std::string line;
  };
  for (const Case& c : {Case{DependencyStatus::UnavailableMissing, false, false,
                             " ZQ >>Could not resolve all Firebase dependencies: UnavailableMissing"},
                        Case{DependencyStatus::Available, true, false, "E_Firebase_Initialization"},
                        Case{DependencyStatus::Available, false, true, "E_Firebase_Initialization"}}) {
    sdk->status = c.status;
    sdk->checkThrows = c.throws;
    sdk->checkThrowsOther = c.throwsOther;
    LoopbackServer server;
    start(server.url());
    // Before the check completes, and (failing) for the rest of the handler's life.
    events().Analytics_DesignEvent("early");
    events().Analytics_ProgressionEvent_Start("World1", 1);
    ASSERT_TRUE(waitFor([&] { return has(c.line); })) << c.line;
    h->advance(5);
    events().Analytics_DesignEvent("late");
    events().Analytics_ProgressionEvent_Failed("World1", 1);
    EXPECT_FALSE(events().firebaseInitialized);
    EXPECT_TRUE(sdk->events().empty());
    EXPECT_FALSE(has("Analytics Design Event : early"));
    EXPECT_FALSE(has("Analytics Design Event : late"));
    EXPECT_FALSE(has("FB_World1_Level_1_Failed"));
  }
}

TEST_F(Handlers, HandlerStartsTheSdkFourSecondsAfterItsFirstFrame) {
  LoopbackServer server;
  start(server.url());
  ASSERT_TRUE(initialised());
  EXPECT_EQ(sdk->checks.load(), 1);  // the event handler's, at the first frame
  h->advance(3.9);
  EXPECT_EQ(sdk->checks.load(), 1);
  EXPECT_EQ(server.requestCount(), 0u);
  h->advance(0.2);
  EXPECT_EQ(sdk->checks.load(), 2);
  ASSERT_TRUE(waitFor([&] { return sdk->defaultApps.load() == 1; }));
  EXPECT_EQ(sdk->collectionOn.load(), 2);  // once by each handler, which changes nothing
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
  EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(Handlers, FailedCheckOfTheHandlerWritesItsErrorLine) {
  sdk->status = DependencyStatus::UnavailableUpdateRequired;
  LoopbackServer server;
  start(server.url());
  h->advance(4.1);
  ASSERT_TRUE(waitFor([&] { return has("Could not resolve all Firebase dependencies: UnavailableUpdateRequired"); }));
  EXPECT_EQ(sdk->defaultApps.load(), 0);
  EXPECT_EQ(sdk->collectionOn.load(), 0);
}

// A check that completes after its handler is gone (the scene unloaded meanwhile) changes
// nothing and writes nothing.
TEST_F(Handlers, CheckResultAfterTheHandlerIsGoneIsDropped) {
  sdk->hold();
  LoopbackServer server;
  start(server.url());
  ASSERT_EQ(sdk->checks.load(), 1);
  h->runtime().destroy(FirebaseEventHandler::instance->object());
  h->stepFrames(1);
  EXPECT_FALSE(FirebaseEventHandler::instance);
  sdk->release();
  checksDone();
  h->stepFrames(2);
  EXPECT_FALSE(has("ZQ >>Enabling data collection Firebase."));
  EXPECT_EQ(sdk->collectionOn.load(), 0);
}

TEST_F(Handlers, LogEventSendsUnchangedThenWritesItsLine) {
  LoopbackServer server;
  start(server.url());
  FirebaseHandler::instance->LogEvent("_Completelevel_7");
  EXPECT_EQ(sdk->events(), std::vector<std::string>{"_Completelevel_7"});
  EXPECT_TRUE(has("fb__Completelevel_7"));

  sdk->logThrows = true;
  EXPECT_THROW(FirebaseHandler::instance->LogEvent("_Faillevel_7"), std::runtime_error);
  EXPECT_FALSE(has("fb__Faillevel_7"));
}

TEST_F(Handlers, InstancesAreTheLastLoggerAndTheFirstEventHandler) {
  LoopbackServer server;
  start(server.url(), engine::Reachability::LocalNetwork, 2);
  EXPECT_EQ(FirebaseHandler::instance->object().name(), "Analytics1");
  EXPECT_EQ(FirebaseEventHandler::instance->object().name(), "Analytics0");
}

TEST_F(Handlers, ProbeIsTrueOnlyForA200) {
  struct Case {
    const char* name;
    int status;  // 0: the connection is refused
    bool result;
  };
  for (const Case& c : {Case{"200", 200, true}, Case{"204", 204, false}, Case{"500", 500, false}, Case{"404", 404, false},
                        Case{"refused", 0, false}}) {
    LoopbackServer server([&](const Request&, size_t) { return Answer{c.status}; });
    RefusingPort refusing;
    start(c.status ? server.url() : refusing.url());
    FirebaseHandler& handler = *FirebaseHandler::instance;
    EXPECT_FALSE(handler.CheckInternet()) << c.name;  // nothing has completed yet
    if (c.result) {
      ASSERT_TRUE(waitFor([&] { return handler.networkService(); })) << c.name;
      EXPECT_TRUE(handler.CheckInternet()) << c.name;
    } else {
      ASSERT_TRUE(waitFor([&] { return c.status == 0 || server.requestCount() >= 1; }));
      waitFor([] { return false; }, 100);  // time for the answer to arrive
      EXPECT_FALSE(handler.networkService()) << c.name;
    }
  }
}

TEST_F(Handlers, OfflineAtInitNoCheckButTheProbeRuns) {
  LoopbackServer server([](const Request&, size_t) { return Answer{500}; });
  start(server.url(), engine::Reachability::None);
  ASSERT_TRUE(initialised());  // the event handler does not look at the network
  h->advance(4.1);
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
  waitFor([] { return false; }, 100);  // time for the answer to arrive
  EXPECT_EQ(sdk->checks.load(), 1);
  EXPECT_EQ(sdk->defaultApps.load(), 0);
  EXPECT_FALSE(FirebaseHandler::instance->networkService());
}

// Headless runs probe nothing unless asked: with no probe address the scene's is not used, no
// request is made, and the result is false.
TEST_F(Handlers, WithoutAProbeAddressNothingIsRequested) {
  LoopbackServer server;
  FirebaseHandler::overrideProbeUrl("");
  start(server.url());
  h->advance(4.1);
  FirebaseHandler& handler = *FirebaseHandler::instance;
  EXPECT_FALSE(handler.CheckInternet());
  waitFor([] { return false; }, 100);
  FirebaseHandler::overrideProbeUrl(std::nullopt);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(handler.networkService());
}

TEST_F(Handlers, ProbeOfAHandlerSwitchedOffLeavesTheResult) {
  LoopbackServer server([](const Request&, size_t) { return Answer{200, std::chrono::milliseconds(300)}; });
  start(server.url());
  FirebaseHandler& handler = *FirebaseHandler::instance;
  handler.CheckInternet();
  ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
  handler.object().setActive(false);
  h->advance(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  h->stepFrames(2);
  EXPECT_FALSE(handler.networkService());
}

}  // namespace

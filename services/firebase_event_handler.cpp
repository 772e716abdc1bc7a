/*
 * Brings up the analytics SDK and turns game events into SDK event names within its length limit.
 * onStart begins a dependency check whose result arrives later in onDependencyCheck; only an
 * Available result leads to InitializeFirebase, which opens the gate for events. Until then the
 * event methods return without sending or logging.
 */
#include "services/firebase_event_handler.h"

#include <algorithm>

#include "ads/logging.h"
#include "engine/console.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/main_thread_port.h"

engine::Ref<FirebaseEventHandler> FirebaseEventHandler::instance;

namespace {

constexpr double kInitDelay = 4;
constexpr size_t kMaxDesignName = 37;  // "FB_" + 37 = the SDK's 40
constexpr size_t kMaxEventName = 40;

}  // namespace

void FirebaseEventHandler::onCreate() {
  if (!instance) instance = this;
}

void FirebaseEventHandler::onStart() { initializeFB(); }

void FirebaseEventHandler::initFBWithDelay() { invoke(&FirebaseEventHandler::initializeFB, kInitDelay, "initializeFB"); }

void FirebaseEventHandler::initializeFB() {
  console().setEnabled(true);
  std::shared_ptr<sdk::analytics::PendingCheck> check;
  try {
    check = sdk::analytics::current()->checkAndFixDependencies();
  } catch (...) {  // whatever the SDK throws: it is an SDK of the platform's, not ours
    Logging::Log(console(), "E_Firebase_Initialization");
    // Leaves firebaseInitialized untouched, so events stay dropped after a failed first attempt;
    // initializeFB can be called again to retry.
    return;
  }
  // The result reaches this handler on the main thread, and not at all once it is gone.
  check->then(port()->callback<sdk::analytics::DependencyStatus>(
      "dependency check", [this](sdk::analytics::DependencyStatus status) { onDependencyCheck(status); }));
}

void FirebaseEventHandler::onDependencyCheck(sdk::analytics::DependencyStatus status) {
  // Kept for status() whatever the outcome.
  dependencyStatus = status;
  if (status == sdk::analytics::DependencyStatus::Available)
    InitializeFirebase();
  else
    log(" ZQ >>Could not resolve all Firebase dependencies: " + sdk::analytics::toString(status));
}

void FirebaseEventHandler::InitializeFirebase() {
  log("ZQ >>Enabling data collection Firebase.");
  sdk::analytics::current()->setAnalyticsCollectionEnabled(true);
  // Set after collection is enabled, because the event methods test this flag before they use the
  // SDK.
  firebaseInitialized = true;
}

void FirebaseEventHandler::Analytics_DesignEvent(const std::string& _event) {
  std::string name = _event;
  std::replace(name.begin(), name.end(), ' ', '_');
  if (!firebaseInitialized) return;
  // A 37-character name makes exactly 40 with the prefix; one of 38 is not sent, only logged
  // below.
  if (name.size() <= kMaxDesignName) sdk::analytics::current()->logEvent("FB_" + name);
  log("Analytics Design Event : " + name);
}

// World "City", level 12 and "_Complete" send "FB_CityLevel_12_Complete", 24 characters, and log
// "FB_City_Level_12_Complete". With that level and suffix, a world name may have up to 20
// characters; a longer one is neither sent nor logged.
void FirebaseEventHandler::progression(const std::string& world, int32_t level, const char* suffix) {
  if (!firebaseInitialized) return;
  std::string number = std::to_string(level);
  std::string name = "FB_" + world + "Level_" + number + suffix;
  if (name.size() > kMaxEventName) return;
  sdk::analytics::current()->logEvent(name);
  log("FB_" + world + "_Level_" + number + suffix);
}

void FirebaseEventHandler::Analytics_ProgressionEvent_Start(const std::string& world, int32_t level) {
  progression(world, level, "_Start");
}
void FirebaseEventHandler::Analytics_ProgressionEvent_Complete(const std::string& world, int32_t level) {
  progression(world, level, "_Complete");
}
void FirebaseEventHandler::Analytics_ProgressionEvent_Failed(const std::string& world, int32_t level) {
  progression(world, level, "_Failed");
}

// Only the two start-up methods are registered by name; the event methods are reached from C++.
void registerFirebaseEventHandler(engine::TypeRegistry& registry) {
  registry.add<FirebaseEventHandler>("FirebaseEventHandler")
      .method("initFBWithDelay", &FirebaseEventHandler::initFBWithDelay)
      .method("initializeFB", &FirebaseEventHandler::initializeFB);
}

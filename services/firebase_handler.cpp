/*
 * Starts the analytics SDK after a delay, passes event names on to it, and keeps a flag that says
 * whether the last finished web probe got a 200. onStart schedules FireBaseInit, which runs the
 * dependency check when the device is online and then calls CheckInternet in either case.
 * CheckInternet starts the probe coroutine, and its completion writes the flag. An override shared
 * by the whole process, read and written under a mutex, can replace the scene's probe address.
 */
#include "services/firebase_handler.h"

#include <mutex>

#include "engine/device.h"
#include "engine/main_thread_port.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/web_request.h"
#include "sdk/analytics/analytics.h"

engine::Ref<FirebaseHandler> FirebaseHandler::instance;

namespace {

constexpr double kInitDelay = 4;

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& probeOverride() {
  static std::optional<std::string> url;
  return url;
}

}  // namespace

void FirebaseHandler::onCreate() {
  instance = this;
}

void FirebaseHandler::onStart() { invoke(&FirebaseHandler::FireBaseInit, kInitDelay, "FireBaseInit"); }

void FirebaseHandler::onDeactivate() { sdk::analytics::current()->flush(); }

void FirebaseHandler::LogEvent(const std::string& s) {
  sdk::analytics::current()->logEvent(s);
  log("fb_" + s);
}

void FirebaseHandler::FireBaseInit() {
  if (device().online()) {
    std::shared_ptr<sdk::analytics::Analytics> analytics = sdk::analytics::current();
    // The continuation holds the SDK weakly, so a pending check does not keep it alive; if lock()
    // finds it gone, neither call below is made.
    std::weak_ptr<sdk::analytics::Analytics> weakSdk = analytics;
    analytics->checkAndFixDependencies()->then(port()->callback<sdk::analytics::DependencyStatus>(
        "dependency check", [this, weakSdk](sdk::analytics::DependencyStatus status) {
          if (status != sdk::analytics::DependencyStatus::Available) {
            console().error("Could not resolve all Firebase dependencies: " + sdk::analytics::toString(status));
          } else if (auto sdk = weakSdk.lock()) {
            sdk->defaultApp();
            sdk->setAnalyticsCollectionEnabled(true);
          }
        }));
  }
  CheckInternet();
}

bool FirebaseHandler::CheckInternet() {
  std::string url = probeUrl;
  {
    std::lock_guard lock(overrideMutex());
    // An override of "" still counts as set: it replaces the scene's address and leads to the
    // empty branch below. Only nullopt leaves probeUrl in force.
    if (probeOverride()) url = *probeOverride();
  }
  // Read before the probe starts, because its answer overwrites the flag. A first call returns
  // false even if its probe then succeeds; a call after that success returns true.
  const bool last = NetworkService;
  if (url.empty()) {
    NetworkService = false;  // no probe in this run: nothing is known to be reachable
    return last;
  }
  startRoutine(probe(std::move(url)));
  return last;
}

// Takes the address by value so that the coroutine owns it: CheckInternet's local is gone while
// the request is still pending.
engine::Routine FirebaseHandler::probe(std::string url) {
  // Made for this handler: its result is dropped if the handler is gone by the time it arrives.
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::get(url, *this);
  auto finished = [request] { return request->done(); };
  co_await engine::until(finished);
  const engine::WebResult& r = request->result();
  // Both tests must hold: a request that succeeds with code 204 still leaves the flag false.
  NetworkService = r.status == engine::WebResult::Status::Success && r.responseCode == 200;
}

void FirebaseHandler::overrideProbeUrl(std::optional<std::string> url) {
  std::lock_guard lock(overrideMutex());
  probeOverride() = std::move(url);
}

void registerFirebaseHandler(engine::TypeRegistry& registry) {
  registry.add<FirebaseHandler>("FirebaseHandler")
      .field("probeUrl", &FirebaseHandler::probeUrl)
      .method("FireBaseInit", &FirebaseHandler::FireBaseInit);
}

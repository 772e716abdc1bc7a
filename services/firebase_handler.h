#pragma once
// `FirebaseHandler`: starts the analytics SDK four seconds after its first frame when the device is
// online, probes internet connectivity with one web request, and is the event logger the menu and
// the level screen call through `instance`.
#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class FirebaseHandler : public engine::Behaviour {
 public:
  /// The handler created last; each new one replaces it. Screens report only while it is live.
  static engine::Ref<FirebaseHandler> instance;

  /// Address of the connectivity probe: a well-known page that answers 200 to a plain GET.
  std::string probeUrl = "https://www.example.com/";

  FirebaseHandler() = default;

  void onCreate() override;
  void onStart() override;
  /// What was logged is committed now rather than at the end of its batch (a scene change).
  void onDeactivate() override;

  /// Sends the event named s to the SDK, unchanged, then writes "fb_" + s. An error of the SDK
  /// reaches the caller, and then no line is written.
  void LogEvent(const std::string& s);
  /// The SDK start-up: online, a dependency check whose result (on the main thread, while this
  /// handler lives) fetches the default app and switches collection on, or writes an error line;
  /// online or not, one connectivity probe.
  void FireBaseInit();
  /// Starts one connectivity probe and returns the result of the last one that completed (false
  /// before the first). With no probe address (headless runs) no request is made and the result
  /// is false.
  bool CheckInternet();

  /// The probe's address in place of every scene's (command line, tests, the page's own server);
  /// "": no probe at all; nullopt: the scene's.
  static void overrideProbeUrl(std::optional<std::string> url);
  [[nodiscard]] bool networkService() const { return NetworkService; }

 private:
  engine::Routine probe(std::string url);

  bool NetworkService = false;
};

void registerFirebaseHandler(engine::TypeRegistry& registry);

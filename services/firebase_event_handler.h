#pragma once
// `FirebaseEventHandler`: starts the analytics SDK before its first frame and offers a design event
// and three level-progression events, each with its own name format and length limit.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "sdk/analytics/analytics.h"

namespace engine {
class TypeRegistry;
}

class FirebaseEventHandler : public engine::Behaviour {
 public:
  /// The first handler created while no live one exists; it stays until its object is gone.
  static engine::Ref<FirebaseEventHandler> instance;

  /// The dependency check reported the SDK available and collection was switched on. Design and
  /// progression events before that are dropped without a line.
  bool firebaseInitialized = false;

  FirebaseEventHandler() = default;

  void onCreate() override;
  void onStart() override;

  /// Spaces become "_"; sent as "FB_" + name when the name has at most 37 characters; the line
  /// "Analytics Design Event : " + name is written either way.
  void Analytics_DesignEvent(const std::string& _event);
  /// "FB_" + world + "Level_" + level + "_Start" (etc.), sent only when it has at most 40
  /// characters; the line has "_Level_" in place of "Level_".
  void Analytics_ProgressionEvent_Start(const std::string& world, int32_t level);
  void Analytics_ProgressionEvent_Complete(const std::string& world, int32_t level);
  void Analytics_ProgressionEvent_Failed(const std::string& world, int32_t level);
  /// Runs initializeFB as a delayed call after four seconds.
  void initFBWithDelay();
  /// Console on; a dependency check whose continuation runs on the main thread.
  void initializeFB();

  [[nodiscard]] sdk::analytics::DependencyStatus status() const { return dependencyStatus; }

 private:
  void onDependencyCheck(sdk::analytics::DependencyStatus status);
  void InitializeFirebase();
  void progression(const std::string& world, int32_t level, const char* suffix);

  sdk::analytics::DependencyStatus dependencyStatus = sdk::analytics::DependencyStatus::UnavailableOther;
};

void registerFirebaseEventHandler(engine::TypeRegistry& registry);

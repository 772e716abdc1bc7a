#pragma once
// The analytics SDK as the game sees it: a dependency check that completes later, the default
// app, the collection switch and named events without parameters.
//
// Game code reaches the SDK through current(); app/ and tests install the implementation. All
// calls are safe from any thread (a check's continuation may call back in from a worker).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sdk::analytics {

/// Why the SDK can or cannot run. 0 is the one value that means it can.
enum class DependencyStatus : int32_t {
  Available = 0,
  UnavailableDisabled = 1,     ///< the services the SDK needs are switched off on the device
  UnavailableInvalid = 2,      ///< they are installed but broken
  UnavailableMissing = 3,      ///< they are not installed
  UnavailablePermission = 4,   ///< the app may not use them
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,        ///< any other reason
};

/// The status's name ("Available", "UnavailableOther", ...); "DependencyStatus(<n>)" for a value
/// outside the list.
std::string toString(DependencyStatus status);
/// Accepts a name as toString writes it or a decimal value 0..7.
std::optional<DependencyStatus> parseDependencyStatus(std::string_view text);

/// A dependency check that completes later, once, with a status.
class PendingCheck {
 public:
  using Continuation = std::function<void(DependencyStatus)>;
  /// Runs fn with the status once the check completes, on the thread that completes it; when it
  /// has completed already, at once on the calling thread. At most one continuation: a second one
  /// replaces a first that has not run yet.
  void then(Continuation fn);
  /// Completes the check (the SDK does this). Later calls are ignored.
  void complete(DependencyStatus status);
  [[nodiscard]] bool completed() const;
  /// The status once completed.
  [[nodiscard]] std::optional<DependencyStatus> status() const;

 private:
  mutable std::mutex mutex_;
  std::optional<DependencyStatus> status_;
  Continuation continuation_;
};

/// The SDK's default app. Made once by Analytics::defaultApp().
struct App {
  std::string name;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  /// Starts a dependency check (and whatever fixing the platform can do). May throw when the SDK
  /// cannot even start one.
  virtual std::shared_ptr<PendingCheck> checkAndFixDependencies() = 0;
  /// The default app, made on the first call.
  virtual const App& defaultApp() = 0;
  /// Analytics collection on or off from now on.
  virtual void setAnalyticsCollectionEnabled(bool on) = 0;
  /// Records the event for upload. The SDK keeps or drops it by its own rules (collection off,
  /// a name it does not accept).
  virtual void logEvent(std::string_view name) = 0;
  /// Asks for what was logged so far to be made durable soon (a scene change is a good moment).
  /// Does not wait.
  virtual void flush() {}
};

/// Installs the SDK for the process (app/ and tests do this before the game runs); nullptr
/// uninstalls. Returns the one installed before.
std::shared_ptr<Analytics> install(std::shared_ptr<Analytics> sdk);
/// The installed SDK, nullptr when none is.
std::shared_ptr<Analytics> installed();
/// The installed SDK, or, when none is, one that is missing from the device: its checks complete
/// with UnavailableMissing and it drops every event.
std::shared_ptr<Analytics> current();

}  // namespace sdk::analytics

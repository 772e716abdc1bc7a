#pragma once
// The ad network's consent SDK, as the game uses it: ask for the user's consent information, load
// the network's own consent form and show it.
//
// Threading: every completion and dismissal callback is called exactly once, on the SDK's own
// worker thread, and never inside the call that asked for it. The calls themselves may be made
// from any thread (the main thread or inside one of the SDK's callbacks).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::consent {

/// The user's consent status, with the SDK's numbers.
enum class ConsentStatus : int {
  Unknown = 0,      ///< not yet determined (no update has completed)
  NotRequired = 1,  ///< the user is outside the regions where consent is needed
  Required = 2,     ///< consent is needed and the user has not answered the form
  Obtained = 3,     ///< the user answered the form
};

/// Geography the SDK pretends the device is in, for a listed test device.
enum class DebugGeography : int {
  Disabled = 0,
  EEA = 1,
  NotEEA = 2,
};

/// What went wrong in a request, a load or a show.
struct FormError {
  enum class Code : int { Internal = 1, Network = 2, InvalidOperation = 3, Timeout = 4 };
  Code code = Code::Internal;
  std::string message;
};

struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  /// Hashed ids of test devices (32 upper-case hexadecimal digits each); the debug geography
  /// applies only on a device whose id is listed.
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

using CompletionFn = std::function<void(std::optional<FormError>)>;

/// A loaded consent form. Each form can be shown once; load a fresh one to show it again.
class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  /// Puts the form over the screen. onDismissed is called once, when the user has closed it (with
  /// or without an answer), or at once with an error when it cannot be shown.
  virtual void show(CompletionFn onDismissed) = 0;
};

using LoadFn = std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)>;

class ConsentInformation {
 public:
  virtual ~ConsentInformation() = default;
  /// Refreshes the consent information for this user. onComplete gets an error or none.
  virtual void requestConsentInfoUpdate(const ConsentRequestParameters& parameters, CompletionFn onComplete) = 0;
  /// True when the SDK has a form for this user (known once an update has completed).
  virtual bool isConsentFormAvailable() const = 0;
  /// Loads a form. onLoaded gets the form, or an error and no form.
  virtual void loadConsentForm(LoadFn onLoaded) = 0;
  /// The current status; Unknown until an update has completed in this or an earlier run.
  virtual ConsentStatus consentStatus() const = 0;
  /// Loads the form a user opens from the app's privacy settings to give or change an answer:
  /// offered in every geography, and whether consent is required or not. onLoaded gets the form,
  /// or an error and no form. A new answer is stored as an answer to the consent form is.
  virtual void loadPrivacyOptionsForm(LoadFn onLoaded) = 0;
  /// Forgets the stored answer and status on this device, as if the app were freshly installed:
  /// the next update decides afresh and, where consent is required, asks again.
  virtual void reset() = 0;
};

/// The SDK's text for an error ("network error: ...").
std::string describe(const FormError& error);

}  // namespace sdk::consent

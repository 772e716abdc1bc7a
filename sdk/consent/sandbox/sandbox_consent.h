#pragma once
// The consent sandbox: a local stand-in for the ad network's consent service.
//
// It decides by geography. Inside the EEA (the device's own geography, or the request's debug
// geography when the device's id is among the request's test devices) consent is required until
// the user answers the form; elsewhere it is not required. The answer is kept in the sandbox's own
// store and survives restarts and kills. Failures can be switched on: offline, an update fails
// with a network error; a form load can fail; a show can fail.
//
// Callbacks run on the sandbox's worker thread (see callback_worker.h), never inside the call.
// The form is answered by whoever presents it: the window's overlay (consent_form_overlay.h), or a
// test or headless harness through answer() and dismiss().
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "sdk/consent/consent_information.h"
#include "sdk/consent/sandbox/callback_worker.h"

namespace sdk::consent::sandbox {

class ConsentStore;

enum class Geography { EEA, Other };
std::optional<Geography> parseGeography(const std::string& s);  // "eea", "other"
const char* toString(Geography g);

/// What the user chose on the form.
enum class Choice { Consent, DoNotConsent, Custom };

/// The purposes the form asks about, in the order it lists them.
inline constexpr std::array<const char*, 4> kPurposes{
    "Store and/or access information on a device",
    "Personalised advertising",
    "Measure advertising performance",
    "Understand audiences and improve services",
};
using PurposeSwitches = std::array<bool, kPurposes.size()>;

struct SandboxOptions {
  Geography geography = Geography::Other;
  /// The sandbox's store; ":memory:" keeps nothing between runs.
  std::string storePath = ":memory:";
  /// This device's hashed id; empty: the one kept in the store (made on the first run).
  std::string deviceId;
  /// Forget the stored answer and status at start, as a fresh install would have none.
  bool reset = false;
  /// Asked on the calling thread at each update request; null counts as online.
  std::function<bool()> online;
  bool failLoad = false;
  bool failShow = false;
  /// Also offer a form to users outside the EEA (it is loaded but, with consent not required,
  /// not shown by a well-behaved caller).
  bool formOutsideEea = false;
  /// How long the service takes to answer an update or a load.
  std::chrono::milliseconds latency{0};
  /// Receives the sandbox's own notes (an answer stored, store problems, the device id hint),
  /// from any thread.
  std::function<void(const std::string&)> log;
};

class SandboxConsent final : public ConsentInformation {
 public:
  /// Starts the worker, which opens the store first of all: the caller does not wait for the
  /// file. A store that cannot be had at all leaves the service keeping its answers in memory for
  /// this run only, with one note saying so.
  explicit SandboxConsent(SandboxOptions options);
  ~SandboxConsent() override;

  void requestConsentInfoUpdate(const ConsentRequestParameters& parameters, CompletionFn onComplete) override;
  bool isConsentFormAvailable() const override;
  void loadConsentForm(LoadFn onLoaded) override;
  ConsentStatus consentStatus() const override;
  void loadPrivacyOptionsForm(LoadFn onLoaded) override;
  void reset() override;

  // ---- the presenting side (any thread)
  /// True while a form is on screen.
  bool formShowing() const;
  /// Answers the form on screen: the answer is stored, the status becomes Obtained and the form
  /// is dismissed. False when no form is on screen.
  bool answer(Choice choice, PurposeSwitches purposes = {});
  /// Closes the form on screen without an answer. False when none is on screen.
  bool dismiss();

  // ---- what tests and tools look at
  std::optional<Choice> storedChoice() const;
  /// The stored purpose switches ("1010": first and third on), empty when none are stored.
  std::string storedPurposes() const;
  /// Whether the last update found that consent rules apply to this user (kept in the store),
  /// false when none has; with storedPurposes() it is what the device holds for ad SDKs.
  bool storedConsentApplies() const;
  std::string deviceId() const;
  int formsLoaded() const { return formsLoaded_; }
  int formsShown() const { return formsShown_; }
  int updates() const { return updates_; }
  /// Blocks until the worker has delivered everything queued so far.
  void waitIdle() { worker_.waitIdle(); }

 private:
  class Form;
  friend class Form;
  /// The forms' link back to the sandbox, cut when it goes.
  struct Life {
    std::mutex mutex;
    SandboxConsent* owner = nullptr;
  };
  void showForm(uint64_t formId, CompletionFn onDismissed);
  /// Loads a form on the worker; `refusal` (under the lock) names why none may be loaded, or is
  /// empty.
  void loadForm(LoadFn onLoaded, std::function<std::optional<FormError>()> refusal);
  bool finishForm(std::optional<Choice> choice, const PurposeSwitches& purposes);
  void note(const std::string& line) const;
  bool save(const std::string& key, const std::string& value) const;
  /// Opens the store and reads what it holds, the first time; under mutex_, by whatever needs it
  /// first (the worker at once, as a rule). Const callers may be first too.
  void openStore() const;

  SandboxOptions options_;
  mutable std::mutex mutex_;
  // What the store holds, read when it is opened (openStore()).
  mutable std::unique_ptr<ConsentStore> store_;
  mutable std::string deviceId_;
  mutable ConsentStatus status_ = ConsentStatus::Unknown;
  bool updated_ = false;
  bool formAvailable_ = false;
  uint64_t lastFormId_ = 0;
  uint64_t showingId_ = 0;  ///< the form on screen, 0 when none
  std::set<uint64_t> shownIds_;
  std::shared_ptr<Life> life_;
  CompletionFn onDismissed_;
  std::atomic<int> formsLoaded_{0};
  std::atomic<int> formsShown_{0};
  std::atomic<int> updates_{0};
  // Last member: destroyed (joined) first, while the state its work touches is still alive.
  WorkerThread worker_;
};

}  // namespace sdk::consent::sandbox

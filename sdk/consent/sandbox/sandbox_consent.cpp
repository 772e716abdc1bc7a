/*
 * Simulates a consent service in-process: it derives a status from geography and any stored
 * answer, hands out forms and records what the user picks. Results reach callers through tasks
 * queued on one worker, and callbacks run after mutex_ is released, so they can call back in.
 * loadConsentForm succeeds only after an update has made a form available; the form's show() then
 * leads to showForm, and answer() or dismiss() ends it through finishForm. mutex_ guards the
 * status, the store and the form on screen, while the separate mutex in Life covers forms that
 * outlive the sandbox.
 */
#include "sdk/consent/sandbox/sandbox_consent.h"

#include <algorithm>
#include <random>

#include "sdk/consent/sandbox/consent_store.h"

namespace sdk::consent::sandbox {

namespace {

constexpr const char* kDeviceIdKey = "device_id";
constexpr const char* kStatusKey = "status";
constexpr const char* kChoiceKey = "choice";
constexpr const char* kPurposesKey = "purposes";
constexpr const char* kAppliesKey = "consent_applies";

// Draws 32 uppercase hexadecimal digits. openStore accepts a stored id only at this length, so the
// two must change together. Taking a 64-bit draw modulo 16 favours no digit, since 16 divides the
// range evenly.
std::string newDeviceId() {
  std::random_device seed;
  std::mt19937_64 gen((static_cast<uint64_t>(seed()) << 32) ^ seed());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id(32, '0');
  for (char& c : id) c = kHex[gen() % 16];
  return id;
}

// These names are written to the store and parseChoice compares against them, so changing one
// makes answers saved earlier unreadable to storedChoice.
const char* choiceName(Choice c) {
  switch (c) {
    case Choice::Consent:
      return "consent";
    case Choice::DoNotConsent:
      return "do_not_consent";
    case Choice::Custom:
      return "custom";
  }
  return "consent";
}

std::optional<Choice> parseChoice(const std::string& s) {
  for (Choice c : {Choice::Consent, Choice::DoNotConsent, Choice::Custom})
    if (s == choiceName(c)) return c;
  return std::nullopt;
}

// The status is stored as one decimal digit: "2" gives '2' - '0' = 2. Missing, longer or
// out-of-range text gives nullopt, which openStore turns into Unknown; a status numbered above 3
// would be rejected here too.
std::optional<ConsentStatus> parseStatus(const std::optional<std::string>& s) {
  if (!s || s->size() != 1 || (*s)[0] < '0' || (*s)[0] > '3') return std::nullopt;
  return static_cast<ConsentStatus>((*s)[0] - '0');
}

}  // namespace

std::optional<Geography> parseGeography(const std::string& s) {
  if (s == "eea") return Geography::EEA;
  if (s == "other") return Geography::Other;
  return std::nullopt;
}

const char* toString(Geography g) { return g == Geography::EEA ? "eea" : "other"; }

/// A loaded form: shown at most once, through the sandbox that made it while that still lives.
class SandboxConsent::Form final : public ConsentForm {
 public:
  // Shares Life instead of pointing at the sandbox, so a form the caller keeps can still be used
  // after the sandbox is gone.
  Form(std::shared_ptr<Life> life, uint64_t id) : life_(std::move(life)), id_(id) {}
  void show(CompletionFn onDismissed) override {
    // Held for the whole of showForm, so the destructor, which needs the same mutex to clear
    // owner, waits for a show in progress. Once owner is null the call does nothing and
    // onDismissed is not run.
    std::lock_guard lock(life_->mutex);
    if (life_->owner) life_->owner->showForm(id_, std::move(onDismissed));
  }

 private:
  std::shared_ptr<Life> life_;
  uint64_t id_;
};

SandboxConsent::SandboxConsent(SandboxOptions options) : options_(std::move(options)) {
  life_ = std::make_shared<Life>();
  life_->owner = this;
  // The store is opened on the worker, not in the caller's start-up; whatever needs it first
  // (an update request queued behind this, a question from the game) finds it open or waits.
  worker_.post([this] {
    std::lock_guard lock(mutex_);
    openStore();
  });
}

// Does its work once, because store_ is set from then on. The caller must hold mutex_; the members
// filled here are mutable so that const readers such as consentStatus() can trigger the opening.
void SandboxConsent::openStore() const {
  if (store_) return;
  std::string warning;
  try {
    store_ = ConsentStore::open(options_.storePath, &warning);
  } catch (const std::exception& e) {
    // The service goes on without keeping its answers, as an SDK whose storage fails would.
    warning = std::string("consent: answers are not kept after this run: ") + e.what();
    store_ = ConsentStore::open(":memory:");
  }
  if (!warning.empty()) note(warning);
  // Must come before the status is read below, which then finds no entry and becomes Unknown. The
  // device id is not among the removed keys, so a test-device listing keeps matching.
  if (options_.reset) {
    for (const char* key : {kStatusKey, kChoiceKey, kPurposesKey, kAppliesKey}) store_->remove(key);
    note("consent: stored consent information reset");
  }
  deviceId_ = options_.deviceId;
  // An id given in the options wins and is not written to the store.
  if (deviceId_.empty()) {
    deviceId_ = store_->get(kDeviceIdKey).value_or("");
    // Only the length is checked; an id of any other length is replaced and the new one saved for
    // later runs.
    if (deviceId_.size() != 32) {
      deviceId_ = newDeviceId();
      save(kDeviceIdKey, deviceId_);
    }
  }
  status_ = parseStatus(store_->get(kStatusKey)).value_or(ConsentStatus::Unknown);
}

// Clearing owner stops forms from entering a sandbox that is going away. The lock ends with this
// body, before worker_ is joined, so a callback still running there can call show() and find owner
// null instead of blocking the join.
SandboxConsent::~SandboxConsent() {
  std::lock_guard lock(life_->mutex);
  life_->owner = nullptr;
}

// Every caller here holds mutex_, so the log callback must not call a method that locks it, such
// as consentStatus().
void SandboxConsent::note(const std::string& line) const {
  if (options_.log) options_.log(line);
}

bool SandboxConsent::save(const std::string& key, const std::string& value) const {
  if (store_->set(key, value)) return true;
  note("consent: cannot save '" + key + "' in " + store_->path() + ": " + store_->error());
  return false;
}

void SandboxConsent::requestConsentInfoUpdate(const ConsentRequestParameters& parameters, CompletionFn onComplete) {
  // Sampled before the task is queued, so a connection lost or regained during the latency does
  // not change this request's result.
  const bool online = !options_.online || options_.online();
  ++updates_;
  worker_.post(
      [this, parameters, online, done = std::move(onComplete)] {
        // An offline request leaves the status, updated_ and formAvailable_ as an earlier update
        // set them.
        if (!online) {
          done(FormError{FormError::Code::Network, "the consent service cannot be reached (device offline)"});
          return;
        }
        {
          std::lock_guard lock(mutex_);
          openStore();
          const auto& debug = parameters.consentDebugSettings;
          const bool testDevice =
              std::find(debug.testDeviceHashedIds.begin(), debug.testDeviceHashedIds.end(), deviceId_) != debug.testDeviceHashedIds.end();
          bool eea = options_.geography == Geography::EEA;
          // The debug geography counts only for a listed device. With options_.geography EEA, a
          // listed device and a debug value that is neither Disabled nor EEA, eea becomes false
          // and the status NotRequired.
          if (testDevice && debug.debugGeography != DebugGeography::Disabled) eea = debug.debugGeography == DebugGeography::EEA;
          // Any stored choice counts as an answer, a refusal included, so "do_not_consent" also
          // leads to Obtained.
          if (eea)
            status_ = store_->get(kChoiceKey) ? ConsentStatus::Obtained : ConsentStatus::Required;
          else
            status_ = ConsentStatus::NotRequired;
          // The under-age tag rules a form out everywhere; formOutsideEea can make one available
          // even though the status is NotRequired.
          formAvailable_ = !parameters.tagForUnderAgeOfConsent && (eea || options_.formOutsideEea);
          updated_ = true;
          save(kStatusKey, std::to_string(static_cast<int>(status_)));
          save(kAppliesKey, eea ? "1" : "0");
          if (debug.debugGeography != DebugGeography::Disabled && !testDevice)
            note("consent: debug geography ignored; to use it on this device, list its id " + deviceId_ + " among the test devices");
        }
        // Called outside the locked block because the callback may use consentStatus() or
        // isConsentFormAvailable(), which take mutex_.
        done(std::nullopt);
      },
      options_.latency);
}

// Needs no openStore(): availability is not kept in the store and stays false until an update in
// this run sets it.
bool SandboxConsent::isConsentFormAvailable() const {
  std::lock_guard lock(mutex_);
  return formAvailable_;
}

ConsentStatus SandboxConsent::consentStatus() const {
  std::lock_guard lock(mutex_);
  openStore();
  return status_;
}

// The conditions are judged when the load runs on the worker, not when it is requested.
void SandboxConsent::loadConsentForm(LoadFn onLoaded) {
  loadForm(std::move(onLoaded), [this]() -> std::optional<FormError> {
    if (!updated_) return FormError{FormError::Code::InvalidOperation, "request a consent information update before loading a form"};
    if (!formAvailable_) return FormError{FormError::Code::InvalidOperation, "no consent form is available for this user"};
    return std::nullopt;
  });
}

// Never refuses, so this form loads without a prior update and where no consent form is available.
void SandboxConsent::loadPrivacyOptionsForm(LoadFn onLoaded) {
  loadForm(std::move(onLoaded), [] { return std::optional<FormError>(); });
}

// Clears updated_ as well, so loadConsentForm is refused until the next update. The device id and
// a form on screen are left alone.
void SandboxConsent::reset() {
  std::lock_guard lock(mutex_);
  openStore();
  for (const char* key : {kStatusKey, kChoiceKey, kPurposesKey, kAppliesKey}) store_->remove(key);
  status_ = ConsentStatus::Unknown;
  updated_ = false;
  formAvailable_ = false;
  note("consent: stored consent information reset");
}

void SandboxConsent::loadForm(LoadFn onLoaded, std::function<std::optional<FormError>()> refusal) {
  worker_.post(
      [this, done = std::move(onLoaded), refusal = std::move(refusal)] {
        std::optional<FormError> error;
        uint64_t id = 0;
        {
          std::lock_guard lock(mutex_);
          error = refusal();
          if (!error && options_.failLoad) error = FormError{FormError::Code::Internal, "the consent form failed to load"};
          // Ids start at 1, which leaves 0 in showingId_ free to mean that no form is on screen.
          if (!error) id = ++lastFormId_;
        }
        if (error) {
          done(nullptr, error);
          return;
        }
        ++formsLoaded_;
        done(std::make_shared<Form>(life_, id), std::nullopt);
      },
      options_.latency);
}

// Checks and claims the screen under one lock, so of two simultaneous shows only one can succeed.
void SandboxConsent::showForm(uint64_t formId, CompletionFn onDismissed) {
  std::optional<FormError> error;
  {
    std::lock_guard lock(mutex_);
    if (options_.failShow)
      error = FormError{FormError::Code::Internal, "the consent form failed to show"};
    else if (showingId_ != 0)
      error = FormError{FormError::Code::InvalidOperation, "another consent form is on screen"};
    else if (shownIds_.count(formId))
      error = FormError{FormError::Code::InvalidOperation, "this consent form has been shown already; load a new one"};
    else {
      // Only a successful show uses up the id and moves the callback; a refused form can be tried
      // again, and its callback is still needed below.
      showingId_ = formId;
      shownIds_.insert(formId);
      onDismissed_ = std::move(onDismissed);
      ++formsShown_;
    }
  }
  // Queued, not called here, because Form::show still holds Life's mutex and a callback that calls
  // show() would lock it again.
  if (error) worker_.post([done = std::move(onDismissed), e = *error] { done(e); });
}

bool SandboxConsent::formShowing() const {
  std::lock_guard lock(mutex_);
  return showingId_ != 0;
}

// The caller's switches count only for Custom; DoNotConsent overwrites them and stores "0000".
bool SandboxConsent::answer(Choice choice, PurposeSwitches purposes) {
  if (choice != Choice::Custom) purposes.fill(choice == Choice::Consent);
  return finishForm(choice, purposes);
}

bool SandboxConsent::dismiss() { return finishForm(std::nullopt, {}); }

bool SandboxConsent::finishForm(std::optional<Choice> choice, const PurposeSwitches& purposes) {
  CompletionFn done;
  {
    std::lock_guard lock(mutex_);
    // A second answer to the same form stops here, so its callback is queued only once.
    if (showingId_ == 0) return false;
    openStore();
    // Frees the screen before the callback is queued, so the callback can show another form.
    showingId_ = 0;
    done = std::move(onDismissed_);
    onDismissed_ = nullptr;
    // A dismissal skips this block: nothing is written and the status stays as it was.
    if (choice) {
      std::string bits;
      // One digit per purpose in kPurposes order: first and last on gives "1001".
      for (bool on : purposes) bits += on ? '1' : '0';
      const bool choiceSaved = save(kChoiceKey, choiceName(*choice));
      const bool purposesSaved = save(kPurposesKey, bits);
      // An answer given where consent is not required (the privacy options form) leaves it so.
      if (status_ != ConsentStatus::NotRequired) status_ = ConsentStatus::Obtained;
      save(kStatusKey, std::to_string(static_cast<int>(status_)));
      if (choiceSaved && purposesSaved) note(std::string("consent: answer stored: ") + choiceName(*choice) + " (purposes " + bits + ")");
    }
  }
  worker_.post([done = std::move(done)] { done(std::nullopt); });
  return true;
}

// Stored text that matches no choice name reads as no answer.
std::optional<Choice> SandboxConsent::storedChoice() const {
  std::lock_guard lock(mutex_);
  openStore();
  auto s = store_->get(kChoiceKey);
  return s ? parseChoice(*s) : std::nullopt;
}

std::string SandboxConsent::storedPurposes() const {
  std::lock_guard lock(mutex_);
  openStore();
  return store_->get(kPurposesKey).value_or("");
}

bool SandboxConsent::storedConsentApplies() const {
  std::lock_guard lock(mutex_);
  openStore();
  return store_->get(kAppliesKey).value_or("0") == "1";
}

std::string SandboxConsent::deviceId() const {
  std::lock_guard lock(mutex_);
  openStore();
  return deviceId_;
}

}  // namespace sdk::consent::sandbox

/*
 * The flow is a chain of callbacks, each registered by the step before: update, load, show,
 * dismissal, then load again. A callback captures the shared Link instead of the behaviour, locks
 * its mutex and goes on while owner is set, so the steps run with the mutex held and _consentForm
 * is guarded by it. Teardown clears owner under the same mutex and so waits for a callback in
 * progress.
 */
#include "services/gdprs.h"

#include "engine/main_thread_queue.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "sdk/consent/consent_service.h"

using sdk::consent::ConsentForm;
using sdk::consent::ConsentStatus;
using sdk::consent::FormError;

/// The SDK's callbacks reach the behaviour only through this, and only while `owner` is set.
/// Holding the mutex, a callback knows the behaviour (and so its runtime) stays alive.
struct GDPRS::Link {
  mutable std::mutex mutex;
  GDPRS* owner = nullptr;
  engine::Ref<engine::Behaviour> self;  ///< made on the main thread; copied, never looked up, elsewhere
  engine::MainThreadQueue* mainThread = nullptr;
};

GDPRS::~GDPRS() { cutLink(); }

void GDPRS::onDestroy() { cutLink(); }

void GDPRS::cutLink() {
  // Null when onStart has not run or found no SDK. Both onDestroy and the destructor come through
  // here; the second pass just clears owner again.
  if (!link_) return;
  std::lock_guard lock(link_->mutex);
  link_->owner = nullptr;
}

void GDPRS::onStart() {
  sdk_ = sdk::consent::installed(runtime());
  if (!sdk_) {
    console().error("GDPRS: no consent SDK is installed; the consent form is skipped");
    return;
  }
  // Filled in before the update is requested, because the callback may arrive on the worker as
  // soon as the request is made.
  link_ = std::make_shared<Link>();
  link_->owner = this;
  link_->self = engine::Ref<engine::Behaviour>(this);
  link_->mainThread = &runtime().mainThread();

  sdk::consent::ConsentDebugSettings debugSettings;
  debugSettings.debugGeography = sdk::consent::DebugGeography::EEA;
  debugSettings.testDeviceHashedIds = {TestDeviceId};
  sdk::consent::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings = debugSettings;

  sdk_->requestConsentInfoUpdate(request, [link = link_](std::optional<FormError> error) {
    std::lock_guard lock(link->mutex);
    if (link->owner) link->owner->OnConsentInfoUpdated(error);
  });
}

// ---- on the SDK's worker thread, with the link held

void GDPRS::OnConsentInfoUpdated(const std::optional<FormError>& error) {
  if (error) {
    reportError("consent information update failed", *error);
    return;
  }
  if (sdk_->isConsentFormAvailable()) LoadConsentForm();
}

void GDPRS::LoadConsentForm() {
  // The method is also registered by name, so it can be called before onStart or with no SDK
  // installed.
  if (!sdk_ || !link_) return;
  // Within the flow the link's mutex is already held here, and the callback locks the same
  // non-recursive mutex. The SDK must therefore deliver it after this call, from its worker; a
  // callback made inside the call would deadlock.
  sdk_->loadConsentForm([link = link_](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    std::lock_guard lock(link->mutex);
    if (link->owner) link->owner->OnConsentFormLoaded(std::move(form), error);
  });
}

void GDPRS::OnConsentFormLoaded(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error) {
  // A null form without an error counts as a failure too, reported with the Internal code.
  if (error || !form) {
    reportError("consent form failed to load", error.value_or(FormError{FormError::Code::Internal, "no form"}));
    return;
  }
  _consentForm = std::move(form);
  // After an answer the status is no longer Required, so the form loaded on dismissal is kept but
  // not shown. Closed without an answer, the status stays Required and the new form appears.
  if (sdk_->consentStatus() != ConsentStatus::Required) return;
  _consentForm->show([link = link_](std::optional<FormError> dismissError) {
    std::lock_guard lock(link->mutex);
    if (link->owner) link->owner->OnConsentFormDismissed(dismissError);
  });
}

void GDPRS::OnConsentFormDismissed(const std::optional<FormError>& error) {
  if (error) {
    reportError("consent form failed", *error);
    return;
  }
  LoadConsentForm();
}

void GDPRS::reportError(const std::string& what, const FormError& error) {
  std::string line = "GDPRS: " + what + ": " + sdk::consent::describe(error);
  // Tied to this behaviour: dropped if the scene has gone by the time the queue drains.
  link_->mainThread->post(link_->self, [self = link_->self, line] { self->console().error(line); });
}

// ----

bool GDPRS::hasConsentForm() const {
  // Without a link onStart has not reached the SDK, so no form can have been kept.
  if (!link_) return false;
  std::lock_guard lock(link_->mutex);
  return _consentForm != nullptr;
}

void registerGDPRS(engine::TypeRegistry& registry) {
  registry.add<GDPRS>("GDPRS").field("TestDeviceId", &GDPRS::TestDeviceId).method("LoadConsentForm", &GDPRS::LoadConsentForm);
}

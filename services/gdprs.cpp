/*
 * Runs the consent SDK's update, load, show and dismiss steps as a chain of callbacks, where each
 * answer either starts the next step or ends the chain. Every SDK answer is handled in two parts:
 * an error line goes out at once through the console outlet, and the answer itself goes through
 * the port to a member function. The member functions therefore just return on an error. onStart
 * has to set `sdk_` before any of the later steps can do anything.
 */
#include "services/gdprs.h"

#include "engine/console_outlet.h"
#include "engine/main_thread_port.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "sdk/consent/consent_service.h"

using sdk::consent::ConsentForm;
using sdk::consent::ConsentStatus;
using sdk::consent::FormError;

void GDPRS::onStart() {
  sdk_ = sdk::consent::installed(runtime());
  if (!sdk_) {
    console().error("GDPRS: no consent SDK is installed; the consent form is skipped");
    return;
  }
  sdk::consent::ConsentDebugSettings debugSettings;
  debugSettings.debugGeography = sdk::consent::DebugGeography::EEA;
  debugSettings.testDeviceHashedIds = {TestDeviceId};
  sdk::consent::ConsentRequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.consentDebugSettings = debugSettings;

  sdk_->requestConsentInfoUpdate(
      request, toldOnError("consent information update failed",
                           port()->callback<std::optional<FormError>>(
                               "consent information updated", [this](const std::optional<FormError>& error) { OnConsentInfoUpdated(error); })));
}

// ---- the SDK's answers, on the main thread

void GDPRS::OnConsentInfoUpdated(const std::optional<FormError>& error) {
  if (error) return;  // its line is written already
  // With no form available the flow ends here without a line, since that is not an error.
  if (sdk_->isConsentFormAvailable()) LoadConsentForm();
}

void GDPRS::LoadConsentForm() {
  // This method is also registered by name, so it can be called when onStart found no SDK or has
  // not run yet.
  if (!sdk_) return;
  auto answer = port()->callback<std::shared_ptr<ConsentForm>, std::optional<FormError>>(
      "consent form loaded",
      [this](const std::shared_ptr<ConsentForm>& form, const std::optional<FormError>& error) { OnConsentFormLoaded(form, error); });
  // Captures the outlet and the port's callback but not `this`, as it may run after the behaviour
  // is gone; errorLine is static for the same reason. toldOnError wraps answers with one argument,
  // so this one with two writes its line itself.
  sdk_->loadConsentForm([outlet = runtime().consoleOutlet(), answer](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    // A null form without an error counts as a failure too and is reported as Internal, "no form".
    // The error passed on stays empty in that case, which is why OnConsentFormLoaded tests the
    // form as well.
    if (error || !form)
      outlet->error(errorLine("consent form failed to load", error.value_or(FormError{FormError::Code::Internal, "no form"})));
    answer(std::move(form), std::move(error));
  });
}

void GDPRS::OnConsentFormLoaded(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error) {
  if (error || !form) return;  // its line is written already
  _consentForm = std::move(form);
  // Ends the cycle of showing and reloading: once the status is no longer Required, the fresh form
  // is kept, so hasConsentForm() is true, but it is not shown.
  if (sdk_->consentStatus() != ConsentStatus::Required) return;
  _consentForm->show(toldOnError("consent form failed", port()->callback<std::optional<FormError>>(
                                                            "consent form dismissed", [this](const std::optional<FormError>& dismissError) {
                                                              OnConsentFormDismissed(dismissError);
                                                            })));
}

void GDPRS::OnConsentFormDismissed(const std::optional<FormError>& error) {
  if (error) return;  // its line is written already
  LoadConsentForm();
}

std::string GDPRS::errorLine(const std::string& what, const FormError& error) {
  return "GDPRS: " + what + ": " + sdk::consent::describe(error);
}

// `what` is captured by copy because the returned function outlives this call and the string the
// reference points to.
std::function<void(std::optional<FormError>)> GDPRS::toldOnError(const std::string& what,
                                                                 std::function<void(std::optional<FormError>)> answer) {
  // The line goes out as the SDK answers, whether or not this behaviour (and its scene) is
  // still there to take the answer; the rest goes through the port.
  return [outlet = runtime().consoleOutlet(), what, answer = std::move(answer)](std::optional<FormError> error) {
    // The line is built before the move below, which may leave the error's contents empty.
    if (error) outlet->error(errorLine(what, *error));
    answer(std::move(error));
  };
}

// ----

bool GDPRS::hasConsentForm() const { return _consentForm != nullptr; }

void registerGDPRS(engine::TypeRegistry& registry) {
  registry.add<GDPRS>("GDPRS").field("TestDeviceId", &GDPRS::TestDeviceId).method("LoadConsentForm", &GDPRS::LoadConsentForm);
}

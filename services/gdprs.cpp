#include "services/gdprs.h"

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

  sdk_->requestConsentInfoUpdate(request, port()->callback<std::optional<FormError>>(
                                              "consent information updated",
                                              [this](const std::optional<FormError>& error) { OnConsentInfoUpdated(error); }));
}

// ---- the SDK's answers, on the main thread

void GDPRS::OnConsentInfoUpdated(const std::optional<FormError>& error) {
  if (error) {
    reportError("consent information update failed", *error);
    return;
  }
  if (sdk_->isConsentFormAvailable()) LoadConsentForm();
}

void GDPRS::LoadConsentForm() {
  if (!sdk_) return;
  sdk_->loadConsentForm(port()->callback<std::shared_ptr<ConsentForm>, std::optional<FormError>>(
      "consent form loaded",
      [this](const std::shared_ptr<ConsentForm>& form, const std::optional<FormError>& error) { OnConsentFormLoaded(form, error); }));
}

void GDPRS::OnConsentFormLoaded(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error) {
  if (error || !form) {
    reportError("consent form failed to load", error.value_or(FormError{FormError::Code::Internal, "no form"}));
    return;
  }
  _consentForm = std::move(form);
  if (sdk_->consentStatus() != ConsentStatus::Required) return;
  _consentForm->show(port()->callback<std::optional<FormError>>(
      "consent form dismissed", [this](const std::optional<FormError>& dismissError) { OnConsentFormDismissed(dismissError); }));
}

void GDPRS::OnConsentFormDismissed(const std::optional<FormError>& error) {
  if (error) {
    reportError("consent form failed", *error);
    return;
  }
  LoadConsentForm();
}

void GDPRS::reportError(const std::string& what, const FormError& error) {
  console().error("GDPRS: " + what + ": " + sdk::consent::describe(error));
}

// ----

bool GDPRS::hasConsentForm() const { return _consentForm != nullptr; }

void registerGDPRS(engine::TypeRegistry& registry) {
  registry.add<GDPRS>("GDPRS").field("TestDeviceId", &GDPRS::TestDeviceId).method("LoadConsentForm", &GDPRS::LoadConsentForm);
}

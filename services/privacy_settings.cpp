/*
 * Carries out the buttons of the privacy panel: each one plays the click and acts, and those with
 * something to tell the player write it to the status line. ChangeAdChoices goes on through
 * callbacks: the loaded form reaches onFormLoaded, which shows it, and a failure to load or to
 * show ends in reportFormError.
 */
#include "services/privacy_settings.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/main_thread_port.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "sdk/consent/consent_service.h"
#include "services/withdraw_consent.h"

using sdk::consent::ConsentForm;
using sdk::consent::FormError;

// Stays silent when no click object is set or when the object has no AudioSource, so the buttons
// work without sound.
void PrivacySettings::playClick() {
  if (btnClickSound)
    if (auto* source = btnClickSound->get<engine::AudioSource>()) source->play();
}

void PrivacySettings::say(const std::string& line) {
  if (statusText) statusText->setText(line);
}

void PrivacySettings::Open() {
  playClick();
  // Clears the message left from an earlier visit before the panel becomes visible.
  say("");
  privacyPanel->setActive(true);
}

void PrivacySettings::Close() {
  playClick();
  privacyPanel->setActive(false);
}

void PrivacySettings::PrivacyOpen() {
  playClick();
  device().openUrl(PrivacyLink);
}

void PrivacySettings::ChangeAdChoices() {
  playClick();
  // Looked up again on each press, so the outcome of an earlier press does not decide this one.
  sdk_ = sdk::consent::installed(runtime());
  if (!sdk_) {
    say(kNoFormLine);
    console().error("PrivacySettings: no consent SDK is installed; the ad choices form cannot be shown");
    return;
  }
  sdk_->loadPrivacyOptionsForm(port()->callback<std::shared_ptr<ConsentForm>, std::optional<FormError>>(
      "ad choices form loaded",
      [this](const std::shared_ptr<ConsentForm>& form, const std::optional<FormError>& error) { onFormLoaded(form, error); }));
  // Written once the load is requested, before its outcome is known; a failure handled later
  // replaces it with kNoFormLine.
  say(kFormOpenLine);
}

void PrivacySettings::onFormLoaded(const std::shared_ptr<ConsentForm>& form, const std::optional<FormError>& error) {
  if (error || !form) {
    reportFormError("ad choices form failed to load", error.value_or(FormError{FormError::Code::Internal, "no form"}));
    return;
  }
  form->show(port()->callback<std::optional<FormError>>("ad choices form dismissed", [this](const std::optional<FormError>& dismissError) {
    // A dismissal without an error writes nothing, so the line set by ChangeAdChoices stays on
    // screen.
    if (dismissError) reportFormError("ad choices form failed", *dismissError);
  }));
}

// The console gets the step and the SDK's description, while the player sees one fixed sentence
// for every failure.
void PrivacySettings::reportFormError(const std::string& what, const FormError& error) {
  console().error("PrivacySettings: " + what + ": " + sdk::consent::describe(error));
  say(kNoFormLine);
}

void PrivacySettings::WithdrawConsent() {
  playClick();
  withdrawConsent(runtime());
  // Comes last so that the player is told of the withdrawal only after its steps have returned.
  say(kWithdrawnLine);
}
void registerPrivacySettings(engine::TypeRegistry& registry) {
  registry.add<PrivacySettings>("PrivacySettings")
      .field("privacyPanel", &PrivacySettings::privacyPanel)
      .field("btnClickSound", &PrivacySettings::btnClickSound)
      .field("statusText", &PrivacySettings::statusText)
      .field("PrivacyLink", &PrivacySettings::PrivacyLink)
      .method("Open", &PrivacySettings::Open)
      .method("Close", &PrivacySettings::Close)
      .method("PrivacyOpen", &PrivacySettings::PrivacyOpen)
      .method("ChangeAdChoices", &PrivacySettings::ChangeAdChoices)
      .method("WithdrawConsent", &PrivacySettings::WithdrawConsent);
}

#include "services/privacy_settings.h"

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "sdk/consent/consent_service.h"
#include "engine/main_thread_port.h"
#include "services/withdraw_consent.h"

using sdk::consent::ConsentForm;
using sdk::consent::FormError;

void PrivacySettings::playClick() {
  if (btnClickSound)
    if (auto* source = btnClickSound->get<engine::AudioSource>()) source->play();
}

void PrivacySettings::say(const std::string& line) {
  if (statusText) statusText->setText(line);
}

void PrivacySettings::Open() {
  playClick();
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
  auto sdk = sdk::consent::installed(runtime());
  if (!sdk) {
    say(kNoFormLine);
    console().error("PrivacySettings: no consent SDK is installed; the ad choices form cannot be shown");
    return;
  }
  // Made here, on the main thread; the worker only copies it.
  std::shared_ptr<engine::MainThreadPort> port = this->port();
  sdk->loadPrivacyOptionsForm([port, self = this](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    // On the SDK's worker: the form is shown from here, everything else goes to the main thread.
    if (error || !form) {
      reportFormError(port, self, "ad choices form failed to load: " +
                                      sdk::consent::describe(error.value_or(FormError{FormError::Code::Internal, "no form"})));
      return;
    }
    form->show([port, self](std::optional<FormError> dismissError) {
      if (dismissError) reportFormError(port, self, "ad choices form failed: " + sdk::consent::describe(*dismissError));
    });
  });
  say(kFormOpenLine);
}

void PrivacySettings::reportFormError(const std::shared_ptr<engine::MainThreadPort>& port, PrivacySettings* self, const std::string& line) {
  // `self` is only touched on the main thread, where the port runs the task only while it lives.
  port->post("ad choices form", [self, line] {
    self->console().error("PrivacySettings: " + line);
    self->say(kNoFormLine);
  });
}

void PrivacySettings::WithdrawConsent() {
  playClick();
  withdrawConsent(runtime());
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

#pragma once
// `GDPRS`: drives the ad network's consent SDK for the start scene.
//
// Before its first frame it asks the SDK to update the consent information (not tagged as under
// the age of consent; debug geography EEA for the one test device of `TestDeviceId`). When the
// update succeeds and a form is available it loads one (LoadConsentForm); a loaded form is kept in
// `_consentForm` and, while the status is Required (2), shown; after each dismissal a fresh form
// is loaded, and shown again while consent is still required. Any SDK error writes one error line
// (also when it arrives after the start scene has gone) and ends the flow for this launch. There
// is no timer and no retry.
//
// Threads: the SDK's callbacks arrive on its worker thread and enter through this behaviour's port
// (engine/main_thread_port.h): each runs on the main thread, inside the error boundary, and only
// while this behaviour lives. Nothing of GDPRS runs on the SDK's thread but the writing of an
// SDK error's line, through the runtime's console outlet, so that it is written even when the
// answer comes after the start scene has gone.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "sdk/consent/consent_information.h"

namespace engine {
class TypeRegistry;
}

class GDPRS : public engine::Behaviour {
 public:
  /// Editor field: hashed id of this studio's test device (32 upper-case hexadecimal digits),
  /// sent as the one test device of the request's debug settings.
  std::string TestDeviceId;

  void onStart() override;

  /// Asks the SDK for a form; its completion keeps the form and shows it while consent is required.
  void LoadConsentForm();

  /// Whether a form has been loaded.
  bool hasConsentForm() const;

 private:
  void OnConsentInfoUpdated(const std::optional<sdk::consent::FormError>& error);
  void OnConsentFormLoaded(std::shared_ptr<sdk::consent::ConsentForm> form, const std::optional<sdk::consent::FormError>& error);
  void OnConsentFormDismissed(const std::optional<sdk::consent::FormError>& error);
  static std::string errorLine(const std::string& what, const sdk::consent::FormError& error);
  /// `answer` with the error line of `what` written first, from the SDK's thread, when there is
  /// an error: an SDK error is written even after this behaviour has gone with its scene.
  std::function<void(std::optional<sdk::consent::FormError>)> toldOnError(const std::string& what,
                                                                         std::function<void(std::optional<sdk::consent::FormError>)> answer);

  std::shared_ptr<sdk::consent::ConsentInformation> sdk_;
  /// The form the SDK loaded last, or none.
  std::shared_ptr<sdk::consent::ConsentForm> _consentForm;
};

/// Registers "GDPRS" with its editor field and "LoadConsentForm".
void registerGDPRS(engine::TypeRegistry& registry);

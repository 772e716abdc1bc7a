#pragma once
// `PrivacySettings`: the privacy panel of the menu's settings. It opens and closes the panel and
// carries its three controls:
//   - PrivacyOpen: the privacy policy page (`PrivacyLink`), through the system, online or not;
//   - ChangeAdChoices: the consent SDK's privacy options form, loaded and shown in any geography;
//     the answer the player gives there is stored by the SDK and the ad network serves the next
//     ads it loads by it;
//   - WithdrawConsent: withdrawConsent() (services/withdraw_consent.h): the first-run consent
//     screen and the SDK's form ask again at the next launch.
// `statusText` (optional) says what the last control did.
//
// Threads: the SDK's answers come in through this behaviour's main-thread port
// (engine/main_thread_port.h) and are handled on the main thread, while it lives.
#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"
#include "sdk/consent/consent_information.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

class PrivacySettings : public engine::Behaviour {
 public:
  // ---- editor fields
  engine::Ref<engine::Object> privacyPanel;  ///< the panel, switched on by Open
  engine::Ref<engine::Object> btnClickSound;  ///< carries the AudioSource of the button click (optional)
  engine::Ref<engine::Text> statusText;       ///< what the last control did (optional)
  std::string PrivacyLink;                    ///< the privacy policy page

  // ---- buttons
  void Open();
  void Close();
  void PrivacyOpen();
  void ChangeAdChoices();
  void WithdrawConsent();

  static constexpr const char* kWithdrawnLine = "Consent withdrawn. You will be asked again the next time the game starts.";
  static constexpr const char* kFormOpenLine = "Your new choice applies to the next ads the game loads.";
  static constexpr const char* kNoFormLine = "The ad choices form cannot be opened right now. Try again later.";

 private:
  void playClick();
  void say(const std::string& line);
  void onFormLoaded(const std::shared_ptr<sdk::consent::ConsentForm>& form, const std::optional<sdk::consent::FormError>& error);
  void reportFormError(const std::string& what, const sdk::consent::FormError& error);
  std::shared_ptr<sdk::consent::ConsentInformation> sdk_;
};

/// Registers "PrivacySettings" with its editor fields and button methods.
void registerPrivacySettings(engine::TypeRegistry& registry);

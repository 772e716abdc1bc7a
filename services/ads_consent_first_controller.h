#pragma once
// `AdsConsentFirstController`: the game's own first-run consent screen and the splash of the
// start scene, and the hand-off to the menu.
//
// Before its first frame it reads "ConsentAd". Not 0: the unticked consent panel is hidden, the
// splash shown and the hand-off started. 0 (first run, or after a withdrawal): the splash is
// hidden and the consent panels stay as the scene has them, waiting for OK. Then the time scale
// is set to 1 and the ad manager found by a search of the loaded objects.
//
// Hand-off (WaitForMainMenu, scaled time): 12 s, then the app-open ad when the ad manager is
// present, the device online and "RemoveAds" not 1; 0.1 s more, then the menu scene loads. Each
// press of OK starts one.
#include <cstdint>
#include <string>

#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class AdsConsentFirstController : public engine::Behaviour {
 public:
  /// Seconds on the splash before the app-open ad, and the pause before the menu loads.
  static constexpr double kSplashSeconds = 12;
  static constexpr double kAfterAppOpenSeconds = 0.1;

  // ---- editor fields
  engine::Ref<engine::Object> consentad_untickpanel;  ///< consent panel with the box unticked
  engine::Ref<engine::Object> consenttad_tickpanel;   ///< consent panel with the box ticked
  engine::Ref<engine::Object> UserSplash;             ///< the splash shown while the hand-off waits
  std::string PrivacyLink;                            ///< privacy policy page, opened by PrivacyOpen
  std::string MoreAppsLink;                           ///< the developer's store page, opened by MoreApps
  /// Declared with the screen; nothing reads or writes it.
  static inline int32_t firstcount = 0;

  void onStart() override;

  // ---- buttons
  void On_tickbutton();
  void On_Untickbutton();
  void Okbutton();
  /// Stores "ConsentAd" = 0; the consent screen shows again on the next launch.
  void On_withdraw();
  /// Stores "ConsentAd" = 1; nothing else changes.
  void On_consentokMainbutton();
  /// Online: asks the system to open the store page. Offline: nothing.
  void MoreApps();
  /// Asks the system to open PrivacyLink, online or not.
  void PrivacyOpen();

  /// The ad manager found before the first frame; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }
  /// Hand-off routines started so far (tests).
  int handOffs() const { return handOffs_; }

 private:
  void Consent1Load();
  void startHandOff();
  engine::Routine WaitForMainMenu();

  std::string imagePath1;  // declared with the screen; nothing reads them
  std::string imagePath2;
  engine::Ref<MediationHandler> mediation_;
  int handOffs_ = 0;
};

/// Registers "AdsConsentFirstController" with its editor fields and button methods.
void registerAdsConsentFirstController(engine::TypeRegistry& registry);

/*
 * Runs the start scene: it shows a consent choice or a splash, then moves on to the menu after a
 * timed wait. The stored kConsentAd value picks the branch at start; on zero the scene waits for
 * Okbutton, which stores 1 and joins the same startHandOff path a returning player takes. Scene
 * fields and button handlers are exposed by name through the type registry.
 */
#include "services/ads_consent_first_controller.h"

#include "ads/ad_conditions.h"
#include "ads/admob_ads_manager.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "state/constantss.h"
#include "state/scene_index.h"

void AdsConsentFirstController::onStart() {
  if (prefs().getInt(Constantss::kConsentAd, 0) != 0) {
    consentad_untickpanel->setActive(false);
    UserSplash->setActive(true);
    startHandOff();
  } else {
    Consent1Load();
  }
  runtime().setTimeScale(1);
  // Can come after startHandOff, because the routine first reads mediation_ when its splash wait
  // is over.
  mediation_ = runtime().findObjectOfType<MediationHandler>();
}

void AdsConsentFirstController::Consent1Load() { UserSplash->setActive(false); }

void AdsConsentFirstController::startHandOff() {
  ++handOffs_;
  startRoutine(WaitForMainMenu());
}

engine::Routine AdsConsentFirstController::WaitForMainMenu() {
  // The ad conditions are tested after this wait, so a connection lost during the splash
  // suppresses the ad.
  co_await engine::wait(kSplashSeconds);
  // The app-open ad is not a mediation operation: it goes through the manager's own reference,
  // which may be gone while the behaviour found by type still lives.
  if (mediation_ && adsOnline(*this) && adsOn(*this))
    if (AdmobAdsManager* manager = AdmobAdsManager::Instance.get()) manager->ShowAppOpenAd();
  // Reached with or without an ad, so the menu loads offline too. The ad call is not awaited; only
  // this pause separates it from the scene change.
  co_await engine::wait(kAfterAppOpenSeconds);
  runtime().loadScene(kMenuScene);
}

// Swaps the panels only; nothing is stored until Okbutton.
void AdsConsentFirstController::On_tickbutton() {
  consenttad_tickpanel->setActive(true);
  consentad_untickpanel->setActive(false);
}

void AdsConsentFirstController::On_Untickbutton() {
  consenttad_tickpanel->setActive(false);
  consentad_untickpanel->setActive(true);
}

void AdsConsentFirstController::Okbutton() {
  UserSplash->setActive(true);
  consentad_untickpanel->setActive(false);
  consenttad_tickpanel->setActive(false);
  // Makes onStart skip the panels next time.
  prefs().setInt(Constantss::kConsentAd, 1);
  startHandOff();
}

void AdsConsentFirstController::On_withdraw() { prefs().setInt(Constantss::kConsentAd, 0); }

void AdsConsentFirstController::On_consentokMainbutton() { prefs().setInt(Constantss::kConsentAd, 1); }

void AdsConsentFirstController::MoreApps() {
  if (device().online()) device().openUrl(MoreAppsLink);
}

void AdsConsentFirstController::PrivacyOpen() { device().openUrl(PrivacyLink); }

// The strings are the registered names, so they must stay the same if a C++ member is renamed.
void registerAdsConsentFirstController(engine::TypeRegistry& registry) {
  registry.add<AdsConsentFirstController>("AdsConsentFirstController")
      .field("consentad_untickpanel", &AdsConsentFirstController::consentad_untickpanel)
      .field("consenttad_tickpanel", &AdsConsentFirstController::consenttad_tickpanel)
      .field("UserSplash", &AdsConsentFirstController::UserSplash)
      .field("PrivacyLink", &AdsConsentFirstController::PrivacyLink)
      .field("MoreAppsLink", &AdsConsentFirstController::MoreAppsLink)
      .method("On_tickbutton", &AdsConsentFirstController::On_tickbutton)
      .method("On_Untickbutton", &AdsConsentFirstController::On_Untickbutton)
      .method("Okbutton", &AdsConsentFirstController::Okbutton)
      .method("On_withdraw", &AdsConsentFirstController::On_withdraw)
      .method("On_consentokMainbutton", &AdsConsentFirstController::On_consentokMainbutton)
      .method("MoreApps", &AdsConsentFirstController::MoreApps)
      .method("PrivacyOpen", &AdsConsentFirstController::PrivacyOpen);
}

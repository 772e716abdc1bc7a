/*
 * Adds the six behaviours of services/ to one type registry through their own register functions;
 * a new behaviour needs its call added here.
 */
#include "services/register.h"

#include "services/ads_consent_first_controller.h"
#include "services/firebase_event_handler.h"
#include "services/firebase_handler.h"
#include "services/gdprs.h"
#include "services/privacy_settings.h"
#include "services/splash_progress.h"

void registerServicesTypes(engine::TypeRegistry& registry) {
  registerAdsConsentFirstController(registry);
  registerGDPRS(registry);
  registerPrivacySettings(registry);
  registerSplashProgress(registry);
  registerFirebaseHandler(registry);
  registerFirebaseEventHandler(registry);
}

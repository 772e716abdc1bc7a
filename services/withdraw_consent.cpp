#include "services/withdraw_consent.h"

#include "engine/prefs.h"
#include "engine/runtime.h"
#include "sdk/analytics/studio.h"
#include "sdk/consent/consent_service.h"
#include "state/constantss.h"

void withdrawConsent(engine::Runtime& runtime) {
  // The game's own first-run answer, as the consent screen's withdraw button stores it.
  runtime.prefs().setInt(Constantss::kConsentAd, 0);
  // The ad network's consent SDK: its answer, which the ad network serves by.
  if (auto consent = sdk::consent::installed(runtime)) consent->reset();
  // The install id the analytics rows carry: a new one, so what follows cannot be joined to what was.
  sdk::analytics::studio()->resetInstallId();
}

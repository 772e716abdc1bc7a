/*
 * Writes the starting value over each shared static by hand. The list is not derived from
 * anything, so a new shared static must be added here or its value carries over into the next
 * test.
 */
#include "tests/support/ad_state.h"

#include "ads/admob_ads_manager.h"
#include "ads/mediation_handler.h"
#include "state/constantss.h"

namespace testutil {

void resetSharedAdState() {
  for (AdLoadingStatus* s : {&MediationHandler::iAdStatus, &MediationHandler::smallBannerStatus, &MediationHandler::mediumBannerStatus,
                             &MediationHandler::rAdStatus})
    *s = AdLoadingStatus::NotLoaded;
  MediationHandler::adsStatus = AdType::NoAds;
  AdmobAdsManager::isSmallBannerLoaded = false;
  AdmobAdsManager::isMediumBannerLoaded = false;
  AdmobAdsManager::NotifyReward = {};
  AdmobAdsManager::Instance.reset();
  Constantss::isAdPlaying = false;
}

}  // namespace testutil

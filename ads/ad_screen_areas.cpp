#include "ads/ad_screen_areas.h"

#include "ads/admob_ads_manager.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"
#include "sdk/ads/ads_service.h"
#include "state/constantss.h"

namespace {

// The area of a banner of `size` at `position` while `manager` lives and banners can show.
engine::ReservedAreas::Provider areaOf(AdmobAdsManager& manager, bool medium) {
  engine::Runtime* rt = &manager.runtime();
  return [rt, self = engine::Ref<AdmobAdsManager>(&manager), medium](engine::Vec2 screen) -> std::optional<engine::Rect> {
    AdmobAdsManager* m = self.get();
    if (!m || MediationHandler::adsStatus != AdType::Ads || rt->prefs().getInt(Constantss::kRemoveAds) == 1) return std::nullopt;
    sdk::ads::MobileAds* ads = sdk::ads::installed(*rt);
    if (!ads) return std::nullopt;
    if (medium)
      return ads->bannerFrame(sdk::ads::AdSize::mediumRectangle(), static_cast<sdk::ads::AdPosition>(m->mediumBannerPos), screen);
    if (!m->bannerSize) return std::nullopt;
    // Every screen that shows the small banner shows it at the bottom (ShowSmallBanner(Bottom)).
    return ads->bannerFrame(*m->bannerSize, sdk::ads::AdPosition::Bottom, screen);
  };
}

}  // namespace

void reserveAdAreas(AdmobAdsManager& manager) {
  auto& areas = manager.runtime().system<engine::ReservedAreas>();
  areas.set(kBannerArea, areaOf(manager, false));
  areas.set(kMediumRectangleArea, areaOf(manager, true));
}

#pragma once
// The screen areas the ad manager's banner views keep for themselves, published as the runtime's
// reserved areas (engine/ui/reserved_areas.h) so screens lay their controls out around them:
//   "banner"           the small banner strip, where the game's screens show it (at the bottom)
//   "mediumRectangle"  the medium rectangle's box at the manager's `mediumBannerPos`
// An area is kept while its format can show in this run: the manager that published it is live,
// its memory gate let banners through (`adsStatus` Ads) and "RemoveAds" is not 1. Whether a banner
// is loaded or on screen right now does not matter, so layouts do not jump when one arrives.
// Where a format sits on the screen, in pixels, is the ad SDK's answer (MobileAds::bannerFrame).
class AdmobAdsManager;

inline constexpr const char* kBannerArea = "banner";
inline constexpr const char* kMediumRectangleArea = "mediumRectangle";

/// Publishes both areas for `manager` (replacing those of an earlier manager).
void reserveAdAreas(AdmobAdsManager& manager);

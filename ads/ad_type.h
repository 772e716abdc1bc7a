#pragma once
// `AdType`: the global ads gate, fixed once by the ad manager from the device's memory size.
#include <cstdint>

enum class AdType : int32_t {
  NoAds = 0,  ///< no small banners, medium banners or app-open ads; full-screen formats unaffected
  Ads = 1,
};

#pragma once
// `AdLoadingStatus`: where one ad format's latest load request stands.
#include <cstdint>

enum class AdLoadingStatus : int32_t {
  NotLoaded = 0,    ///< nothing requested, or the last ad was consumed
  Loading = 1,      ///< a load request is out
  Loaded = 2,       ///< the last request delivered an ad
  NoInventory = 3,  ///< the last request failed (no fill or error)
};

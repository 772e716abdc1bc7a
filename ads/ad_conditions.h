#pragma once
// The two conditions every placement asks at the moment it acts (nothing is cached).
#include "engine/behaviour.h"
#include "engine/device.h"
#include "engine/prefs.h"
#include "state/constantss.h"

/// *online*: the device reports internet reachability through carrier data or a local network.
inline bool adsOnline(const engine::Behaviour& b) { return b.device().online(); }

/// *ads on*: the preference "RemoveAds" is not 1 (so 2, which nothing writes, counts as on).
inline bool adsOn(const engine::Behaviour& b) { return b.prefs().getInt(Constantss::kRemoveAds) != 1; }

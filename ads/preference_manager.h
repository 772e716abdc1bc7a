#pragma once
// `PreferenceManager`: the accessor of the ads-disabled preference "RemoveAds".
// Stored 1 means ads are disabled; 0, also what a missing key reads as, means they are enabled.
// Holds no state; the operations read and write the store at the moment they are called.
#include <cstdint>

#include "engine/behaviour.h"
#include "state/constantss.h"

namespace engine {
class Prefs;
class TypeRegistry;
}  // namespace engine

class PreferenceManager : public engine::Behaviour {
 public:
  /// The key name "RemoveAds".
  static constexpr const char* RemoveAds = Constantss::kRemoveAds;

  /// True exactly when "RemoveAds" reads 0 (ads enabled). Any other value, 2 included, is false.
  static bool GetAdsStatus(const engine::Prefs& prefs);
  /// Stores value under "RemoveAds".
  static void SetAdsStatus(engine::Prefs& prefs, int32_t value);
  /// For button bindings: the same on this behaviour's runtime's store.
  void SetAdsStatus(int value);
};

/// Registers "PreferenceManager" with its button method "SetAdsStatus" (int).
void registerPreferenceManager(engine::TypeRegistry& registry);

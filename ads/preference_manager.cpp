/*
 * Reads and writes the stored switch that turns ads off.
 */
#include "ads/preference_manager.h"

#include "engine/prefs.h"
#include "engine/registry.h"

// A missing key reads as 0, so ads count as on until something is stored.
bool PreferenceManager::GetAdsStatus(const engine::Prefs& prefs) { return prefs.getInt(RemoveAds, 0) == 0; }

void PreferenceManager::SetAdsStatus(engine::Prefs& store, int32_t value) { store.setInt(RemoveAds, value); }

// Button entry point: it supplies the behaviour's own prefs to the two-argument form.
void PreferenceManager::SetAdsStatus(int value) { SetAdsStatus(prefs(), value); }

void registerPreferenceManager(engine::TypeRegistry& registry) {
  registry.add<PreferenceManager>("PreferenceManager")
      .method("SetAdsStatus", static_cast<void (PreferenceManager::*)(int)>(&PreferenceManager::SetAdsStatus));
}

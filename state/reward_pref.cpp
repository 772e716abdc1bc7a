/*
 * Hands the caller's integer to the preference store unchanged, and registers that method under
 * its own name.
 */
#include "state/reward_pref.h"

#include "engine/prefs.h"
#include "engine/registry.h"
#include "state/constantss.h"

void RewardPref::RewardPrefSet(int set) { prefs().setInt(Constantss::kReward, set); }

void registerRewardPref(engine::TypeRegistry& registry) {
  registry.add<RewardPref>("RewardPref").method("RewardPrefSet", &RewardPref::RewardPrefSet);
}

#pragma once
// `RewardPref`: a stateless behaviour that screen buttons call to choose the reward index.
#include "engine/behaviour.h"

namespace engine {
class TypeRegistry;
}

class RewardPref : public engine::Behaviour {
 public:
  /// Writes `set` to "Reward" (0: the next level opens, 1: the slider's coins are paid).
  void RewardPrefSet(int set);
};

/// Registers "RewardPref" with its method "RewardPrefSet" (int).
void registerRewardPref(engine::TypeRegistry& registry);

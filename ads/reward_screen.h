#pragma once
// `RewardScreen`: what the rewarded loading panel needs from the screen that pays rewards. The
// panel only knows which reward index it is for; what a reward is (a level unlock in the menu, the
// slider's coins on the level screen) is the screens' business, so the screen layer (ui/)
// implements this and publishes `current`, and ads/ never includes ui/.
#include "engine/behaviour.h"
#include "engine/ref.h"

class RewardScreen : public engine::Behaviour {
 public:
  /// The reward screen created last; tests false once its scene is gone.
  static engine::Ref<RewardScreen> current;

  /// Reward index 0: shows a rewarded video that pays the level unlock.
  virtual void GiveReward() = 0;
  /// Reward index 1: shows a rewarded video that pays the slider's coins.
  virtual void GiveReward1() = 0;
};

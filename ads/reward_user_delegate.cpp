/*
 * Runs the bound method under the runtime's guard after resolving the weak target once per call.
 */
#include "ads/reward_user_delegate.h"

#include "engine/runtime.h"

bool RewardUserDelegate::operator()() const {
  engine::Behaviour* b = target_.get();
  if (!b || !call_) return false;
  const auto& call = call_;
  b->runtime().guard(b, "reward callback", [b, &call] { call(*b); });
  return true;
}

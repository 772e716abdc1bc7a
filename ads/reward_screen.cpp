/*
 * Defines the shared handle, which is unset until a screen publishes itself.
 */
#include "ads/reward_screen.h"

engine::Ref<RewardScreen> RewardScreen::current;

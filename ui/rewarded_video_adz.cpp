/*
 * Links a request for a rewarded video to the method that pays for it. Each GiveReward variant
 * hands a pointer to its RewardN method to showFor, which checks that a video can be shown and
 * wraps the pointer in a delegate. The payout runs later, when the ad manager calls that delegate.
 */
#include "ui/rewarded_video_adz.h"

#include "engine/device.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "ui/vx_menu_manager.h"
#include "ui/watch_video_handler.h"

engine::Ref<RewardedVideoAdz> RewardedVideoAdz::ins;

void RewardedVideoAdz::onCreate() {
  ins = this;
  current = this;
  // Looked up once, so a handler created later is not picked up by this instance.
  mediation = runtime().findObjectOfType<MediationHandler>();
}

void RewardedVideoAdz::showFor(void (RewardedVideoAdz::*reward)()) {
  // The mediation test comes first because the last test calls through it.
  if (!mediation || !device().online() || !mediation->IsRewardedAdReady()) return;
  mediation->ShowRewardedVideo(RewardUserDelegate(*this, reward));
}

void RewardedVideoAdz::GiveReward() { showFor(&RewardedVideoAdz::Reward1); }
void RewardedVideoAdz::GiveReward1() { showFor(&RewardedVideoAdz::Reward2); }
void RewardedVideoAdz::GiveReward2() { showFor(&RewardedVideoAdz::Reward3); }
void RewardedVideoAdz::GiveReward3() { showFor(&RewardedVideoAdz::Reward4); }

void RewardedVideoAdz::Reward1() {
  // Checked when the reward arrives, not when the video was requested, since the menu may have
  // gone in between.
  if (VX_MenuManager::instance) VX_MenuManager::instance->LevelSelectionAd();
}

void RewardedVideoAdz::Reward2() {
  if (WatchVideoHandler::instance) WatchVideoHandler::instance->GiveReward();
}

// Targets for GiveReward2 and GiveReward3, which still show a video.
void RewardedVideoAdz::Reward3() {}
void RewardedVideoAdz::Reward4() {}

void registerRewardedVideoAdz(engine::TypeRegistry& registry) {
  registry.add<RewardedVideoAdz>("RewardedVideoAdz")
      .method("GiveReward", &RewardedVideoAdz::GiveReward)
      .method("GiveReward1", &RewardedVideoAdz::GiveReward1)
      .method("GiveReward2", &RewardedVideoAdz::GiveReward2)
      .method("GiveReward3", &RewardedVideoAdz::GiveReward3)
      .method("Reward1", &RewardedVideoAdz::Reward1)
      .method("Reward2", &RewardedVideoAdz::Reward2)
      .method("Reward3", &RewardedVideoAdz::Reward3)
      .method("Reward4", &RewardedVideoAdz::Reward4);
}

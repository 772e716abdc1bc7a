#pragma once
// `RewardedVideoAdz`: asks the ad manager for a rewarded video and names the callback that pays
// for it. The rewarded loading panel calls the operation its reward index selects through `ins`:
//   GiveReward  (index 0) -> Reward1: the menu's level unlock (VX_MenuManager::LevelSelectionAd)
//   GiveReward1 (index 1) -> Reward2: the coin reward (WatchVideoHandler::GiveReward)
//   GiveReward2, GiveReward3 -> Reward3, Reward4: pay nothing
// One instance per scene that has a rewarded loading panel, on an object active from the start.
#include "ads/mediation_handler.h"
#include "ads/reward_screen.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class RewardedVideoAdz : public RewardScreen {
 public:
  /// The instance created last; tests false once its scene is gone.
  static engine::Ref<RewardedVideoAdz> ins;
  /// The ad manager found when this behaviour was created; dead or unset when there was none.
  engine::Ref<MediationHandler> mediation;

  /// Publishes `ins` (and `RewardScreen::current`) and looks up the live MediationHandler among the loaded scene objects.
  void onCreate() override;

  /// Each of the four: when `mediation` is live, the device is online and a rewarded video is
  /// ready, shows it with a delegate bound to this behaviour's matching RewardN; otherwise does
  /// nothing. The delegate holds this behaviour weakly: a reward that arrives after this scene is
  /// gone does nothing.
  void GiveReward() override;
  void GiveReward1() override;
  void GiveReward2();
  void GiveReward3();

  /// Level unlock: LevelSelectionAd on the live menu (VX_MenuManager::instance); nothing without one.
  void Reward1();
  /// Coin reward: GiveReward on the live WatchVideoHandler::instance; nothing without one.
  void Reward2();
  /// Pay nothing.
  void Reward3();
  void Reward4();

 private:
  void showFor(void (RewardedVideoAdz::*reward)());
};

/// Registers "RewardedVideoAdz" with its methods GiveReward..GiveReward3 and Reward1..Reward4.
void registerRewardedVideoAdz(engine::TypeRegistry& registry);

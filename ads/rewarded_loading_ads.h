#pragma once
// `RewardedLoadingAds`: the rewarded loading panel. It starts the rewarded video at once when one
// is ready, otherwise after its countdown, through the reward screen `RewardScreen::current`
// (`RewardedVideoAdz` in the menu and level scenes):
// GiveReward() for reward index 0 ("Reward" 0, the menu's level unlock), GiveReward1() for 1 (the
// level screen's coins). While it waits it shows a medium rectangle at the bottom.
//
// Activated: publishes `ins`, sets IsShowMedium, time scale 1, "NotPause" = 1, finds the ad
//   manager. Then:
//   - "Reward" other than 0 or 1: sets `once` and closes at once, without a video or an ad call.
//   - Offline: closes at once.
//   - Online: clears `once`. With the manager present and a rewarded video ready, sets `once`,
//     closes and gives the reward of the index. Otherwise, with the manager present, requests a
//     rewarded video.
//   Then, with the manager present, the device online, ads on and the panel still open,
//   ShowMediumBanner(Bottom).
// Late every frame: reads "Reward". Other than 0 or 1: sets `once` and closes. Otherwise, while
//   `once` is clear, one countdown step with "<size=100>{0}%</size>"; when the bar is full:
//   `once`, closes, bar 0, label "0", Loading_Time 1.2, then, with the manager present and the
//   device online, gives the reward of the index. The ad manager raises Loading_Time to 8 when a
//   rewarded video has loaded, speeding up the rest of the bar.
// The panel closes before the reward screen is called, so even a scene without a live
// `RewardedVideoAdz` (a wiring fault: one error line) is not left with the panel up.
// Deactivated: clears IsShowMedium, "NotPause" = 0, HideMediumBannerEvent with the manager
//   present.
#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

class RewardedLoadingAds : public engine::Behaviour {
 public:
  /// The instance activated last. The ad manager writes 8 into its Loading_Time when a rewarded
  /// video has loaded and `ins` is still live (active or not).
  static engine::Ref<RewardedLoadingAds> ins;

  // ---- editor fields
  engine::Ref<engine::Slider> SliderBar;  ///< the progress bar, 0..1
  engine::Ref<engine::Text> loadingTxt;   ///< the percent label
  float Loading_Time = 1.2f;              ///< speed factor of the bar; kept across openings

  /// The countdown has ended or the video was started at once.
  bool once = false;
  /// True from activation until the panel closes.
  bool IsShowMedium = false;

  /// The ad manager found at the last activation; dead or unset when none.
  const engine::Ref<MediationHandler>& mediation() const { return mediation_; }

  void onActivate() override;
  void onLateUpdate() override;
  void onDeactivate() override;

 private:
  /// Closes the panel (`once` set, object off).
  void close();
  /// GiveReward() for index 0, GiveReward1() for 1, on RewardScreen::current.
  static void giveReward(int rewardIndex);
  engine::Ref<MediationHandler> mediation_;
};

/// Registers "RewardedLoadingAds" with its editor fields under their names.
void registerRewardedLoadingAds(engine::TypeRegistry& registry);

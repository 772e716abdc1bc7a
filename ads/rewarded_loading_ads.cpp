/*
 * Runs the rewarded panel from opening to payout. Activation either pays out at once or leaves the
 * countdown to the late update, and both paths go through close() before giveReward(). The flag
 * `once` separates them: while it is set, the late update does not step the bar.
 */
#include "ads/rewarded_loading_ads.h"

#include "ads/ad_conditions.h"
#include "ads/countdown.h"
#include "ads/reward_screen.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

engine::Ref<RewardedLoadingAds> RewardedLoadingAds::ins;

namespace {
bool knownRewardIndex(int index) { return index == 0 || index == 1; }
}  // namespace

void RewardedLoadingAds::onActivate() {
  ins = this;
  IsShowMedium = true;
  runtime().setTimeScale(1);
  prefs().setInt(Constantss::kNotPause, 1);
  // Looked up at each activation, so a manager that appeared since the last opening is found.
  mediation_ = runtime().findObjectOfType<MediationHandler>();
  // A reward index no screen pays would leave the countdown waiting forever.
  if (!knownRewardIndex(prefs().getInt(Constantss::kReward))) {
    close();
    return;
  }
  if (!adsOnline(*this)) {
    object().setActive(false);
  } else {
    once = false;
    if (mediation_ && mediation_->IsRewardedAdReady()) {
      // Closed before the reward screen is reached: a scene without one gets its error line and
      // still no panel left up.
      close();
      giveReward(prefs().getInt(Constantss::kReward));
    } else if (mediation_) {
      mediation_->LoadRewardedVideo();
    }
  }
  // IsShowMedium was set above, so finding it false here means a close in between has already run
  // onDeactivate; the banner must not come up for a closed panel.
  if (mediation_ && adsOnline(*this) && adsOn(*this) && IsShowMedium) mediation_->ShowMediumBanner(AdPosition::Bottom);
}

void RewardedLoadingAds::onLateUpdate() {
  int reward = prefs().getInt(Constantss::kReward);
  if (!knownRewardIndex(reward)) {
    close();
    return;
  }
  if (once) return;
  if (!stepCountdown(*SliderBar, *loadingTxt, deltaTime(), Loading_Time, kRewardedLoadingLabel)) return;
  // Sets `once` before the payout, so one countdown cannot pay twice.
  close();
  SliderBar->setValue(0);
  loadingTxt->setText(std::string(kCountdownEndLabel));
  // Undoes the faster speed the ad manager may have written, which would otherwise carry over to
  // the next opening.
  Loading_Time = 1.2f;
  // Checks the connection again because it may have dropped during the countdown. The index is the
  // one read at the start of this frame.
  if (mediation_ && adsOnline(*this)) giveReward(reward);
}

void RewardedLoadingAds::onDeactivate() {
  IsShowMedium = false;
  prefs().setInt(Constantss::kNotPause, 0);
  if (mediation_) mediation_->HideMediumBannerEvent();
}

void RewardedLoadingAds::close() {
  once = true;
  object().setActive(false);
}

void RewardedLoadingAds::giveReward(int rewardIndex) {
  if (rewardIndex == 1)
    RewardScreen::current->GiveReward1();
  else if (rewardIndex == 0)
    RewardScreen::current->GiveReward();
}

void registerRewardedLoadingAds(engine::TypeRegistry& registry) {
  registry.add<RewardedLoadingAds>("RewardedLoadingAds")
      .field("SliderBar", &RewardedLoadingAds::SliderBar)
      .field("loadingTxt", &RewardedLoadingAds::loadingTxt)
      .field("Loading_Time", &RewardedLoadingAds::Loading_Time);
}

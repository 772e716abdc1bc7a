/*
 * Turns the zone the moving pointer enters into a coin amount, shows it and leaves it on the level
 * screen, ready for the rewarded video.
 */
#include "ui/x_reward_slider.h"

#include <string>

#include "engine/registry.h"
#include "engine/ui/text.h"
#include "ui/pointer_sweep.h"
#include "ui/vexlot_ui_manager.h"

bool rewardAmountFor(std::string_view zoneTag, int32_t& amount) {
  static constexpr struct {
    std::string_view tag;
    int32_t amount;
  } kZones[] = {{"1X", 300}, {"2X", 450}, {"3X", 600}, {"4X", 450}, {"5X", 300}};
  for (const auto& z : kZones)
    if (z.tag == zoneTag) {
      // Written only on a match, so a caller's value survives an unknown tag.
      amount = z.amount;
      return true;
    }
  return false;
}

void XRewardSlider::onTrigger2DEnter(engine::Object& other) {
  int32_t amount = 0;
  if (!rewardAmountFor(other.tag(), amount)) return;
  rewardText->setText(std::to_string(amount));
  if (VexlotUiManager::instance) VexlotUiManager::instance->rewardCash = amount;
}

void XRewardSlider::OnwatchVideoBtn() {
  // Stopping the sweep first keeps the pointer from moving into another zone: stopped in "3X",
  // rewardCash stays 600.
  object().require<PointerSweep>().setEnabled(false);
  if (VexlotUiManager::instance) VexlotUiManager::instance->OnWatchVideoBtn(1);
}

void registerXRewardSlider(engine::TypeRegistry& registry) {
  registry.add<XRewardSlider>("XRewardSlider")
      .field("rewardText", &XRewardSlider::rewardText)
      .method("OnwatchVideoBtn", &XRewardSlider::OnwatchVideoBtn);
}

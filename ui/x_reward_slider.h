#pragma once
// `XRewardSlider`: the coin reward's slider on the level-complete screen. It sits on the moving
// pointer (which carries a Trigger2D and the PointerSweep that moves it); the bar holds five
// Trigger2D zones tagged "1X" to "5X". The amount lives in the level screen's `rewardCash`.
//
//   zone    "1X"   "2X"   "3X"   "4X"   "5X"
//   amount   300    450    600    450    300
#include <cstdint>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

class XRewardSlider : public engine::Behaviour {
 public:
  /// Editor field: shows the amount under the pointer.
  engine::Ref<engine::Text> rewardText;

  /// The pointer entered a zone: for a zone tag of the table, `rewardText` shows the amount and
  /// the live level screen's `rewardCash` becomes it. Other tags change nothing.
  void onTrigger2DEnter(engine::Object& other) override;

  /// The slider's watch-video button: the pointer's PointerSweep is disabled (the pointer stops),
  /// then the live level screen's OnWatchVideoBtn(1) opens the rewarded video for the coins.
  void OnwatchVideoBtn();
};

/// The coin amount of a zone tag; false for a tag that is not one of the five.
bool rewardAmountFor(std::string_view zoneTag, int32_t& amount);

/// Registers "XRewardSlider" with its field "rewardText" and its method "OnwatchVideoBtn".
void registerXRewardSlider(engine::TypeRegistry& registry);

#pragma once
// `ScrollerHandler`: scrolls the level list to the player's progress. It sits on the level-
// selection panel and acts each time it becomes active (its panel switched on while it is
// enabled, or it enabled while its panel is on); enabling it when it already is does nothing.
//
// For its scroll bar to move the list at once, the list's ScrollView must already be active when
// this behaviour acts: put the ScrollView on the panel itself, before this behaviour.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Scrollbar;
class TypeRegistry;
}  // namespace engine

class ScrollerHandler : public engine::Behaviour {
 public:
  /// Editor field: the level list's scroll bar (0 shows the first levels).
  engine::Ref<engine::Scrollbar> scroller;

  /// Sets the scroll bar from the unlocked index ("Level1_Unlocked"), see scrollValueFor.
  void onActivate() override;
};

/// The scroll value for an unlocked index: 8 or less 0, 9 0.15, 10-18 0.32, 19 0.5, 20-28 0.622,
/// 29 0.75, 30-39 0.922; returns false for 40 or more (the bar is left unchanged).
bool scrollValueFor(int32_t unlockedIndex, float& value);

/// Registers "ScrollerHandler" with its field "scroller".
void registerScrollerHandler(engine::TypeRegistry& registry);

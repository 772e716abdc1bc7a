#pragma once
// `PointerSweep`: the animation of a UI pointer, moving its RectTransform's anchoredPosition.x
// back and forth between `from` and `to` in scaled game time. Disabling it holds the pointer
// where it is; enabling it again carries on from there. (The transform Animator cannot move UI
// elements: their layout comes from their RectTransform.)
#include "engine/behaviour.h"

namespace engine {
class TypeRegistry;
}

class PointerSweep : public engine::Behaviour {
 public:
  // ---- editor fields
  float from = -400;    ///< one end of the sweep, canvas units
  float to = 400;       ///< the other end
  float duration = 1;   ///< seconds for one pass from end to end; not positive: the pointer rests

  /// Places the pointer at `from`, heading for `to`.
  void onStart() override;
  /// One frame of the sweep, turning at the ends.
  void onUpdate() override;

 private:
  float phase_ = 0;  ///< 0..2: 0..1 on the way out, 1..2 on the way back
};

/// Registers "PointerSweep" with its fields from, to, duration.
void registerPointerSweep(engine::TypeRegistry& registry);

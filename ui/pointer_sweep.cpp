/*
 * Advances a phase that wraps at 2 and folds it into a position between the two ends.
 */
#include "ui/pointer_sweep.h"

#include <cmath>

#include "engine/registry.h"
#include "engine/ui/rect_transform.h"

namespace {

void place(engine::RectTransform& rt, float from, float to, float phase) {
  // Phase 1.5 folds to 0.5, halfway back: x = 0 for ends -400 and 400.
  float t = phase <= 1 ? phase : 2 - phase;
  rt.anchoredPosition.x = from + (to - from) * t;
}

}  // namespace

void PointerSweep::onStart() {
  phase_ = 0;
  place(object().require<engine::RectTransform>(), from, to, phase_);
}

void PointerSweep::onUpdate() {
  if (duration <= 0) return;
  // fmod keeps the overshoot, so 1.9 + 0.2 continues at 0.1 instead of pausing at the end.
  phase_ = std::fmod(phase_ + deltaTime() / duration, 2.0f);
  place(object().require<engine::RectTransform>(), from, to, phase_);
}

void registerPointerSweep(engine::TypeRegistry& registry) {
  registry.add<PointerSweep>("PointerSweep")
      .field("from", &PointerSweep::from)
      .field("to", &PointerSweep::to)
      .field("duration", &PointerSweep::duration);
}

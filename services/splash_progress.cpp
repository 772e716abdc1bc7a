/*
 * Adds up frame time from each activation and turns it into one clamped fraction that drives both
 * the slider and the label.
 */
#include "services/splash_progress.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

void SplashProgress::onActivate() {
  elapsed_ = 0;
  show();
}

void SplashProgress::onUpdate() {
  elapsed_ += deltaTime();
  show();
}

void SplashProgress::show() {
  // A duration of zero or less counts as full and skips the division; 3 s of 12 gives 0.25, "25%".
  const float done = duration > 0 ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  bar->setValue(done);
  label->setText(std::to_string(static_cast<int>(std::floor(done * 100))) + "%");
}

void registerSplashProgress(engine::TypeRegistry& registry) {
  registry.add<SplashProgress>("SplashProgress")
      .field("bar", &SplashProgress::bar)
      .field("label", &SplashProgress::label)
      .field("duration", &SplashProgress::duration);
}

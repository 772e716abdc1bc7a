/*
 * Advances a loading bar and writes its percentage, reporting when the bar is full.
 */
#include "ads/countdown.h"

#include <cmath>

#include "engine/ui/slider.h"
#include "engine/ui/text.h"

std::string percentLabel(std::string_view labelTemplate, float value) {
  // A value of 0.125 gives 12.5, which rounds to 13.
  std::string percent = std::to_string(std::lround(value * 100.0f));
  std::string out(labelTemplate);
  if (size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, percent);
  return out;
}

bool stepCountdown(engine::Slider& bar, engine::Text& label, float frameTime, float loadingTime,
                   std::string_view labelTemplate) {
  bar.setValue(bar.value() + frameTime * 0.1f * loadingTime);
  label.setText(percentLabel(labelTemplate, bar.value()));
  // Exact equality works because the slider clamps at 1, so an overshooting step lands on it.
  return bar.value() == 1.0f;
}

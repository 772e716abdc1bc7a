#pragma once
// `SplashProgress`: the splash's progress bar, filling over the seconds the splash waits before
// the hand-off (scaled time, from each activation of its object), with a percent label.
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Slider;
class Text;
class TypeRegistry;
}  // namespace engine

class SplashProgress : public engine::Behaviour {
 public:
  // ---- editor fields
  engine::Ref<engine::Slider> bar;
  engine::Ref<engine::Text> label;  ///< shows "<percent>%"
  float duration = 12;              ///< seconds to fill the bar

  void onActivate() override;
  void onUpdate() override;

  float elapsed() const { return elapsed_; }

 private:
  void show();
  float elapsed_ = 0;
};

/// Registers "SplashProgress" with its editor fields.
void registerSplashProgress(engine::TypeRegistry& registry);

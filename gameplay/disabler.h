#pragma once
// `Disabler`: switches its own object off `timeToClose` seconds (scaled) after each activation.
// Switched off earlier, the wait ends with it; the next activation starts a new full wait.
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class Disabler : public engine::Behaviour {
 public:
  /// Seconds from activation to switching the object off; 0 switches it off in the next frame's
  /// routine phase.
  float timeToClose = 0;

  void onActivate() override;

 private:
  engine::Routine closeLater();
};

/// Registers "Disabler" with its field timeToClose.
void registerDisabler(engine::TypeRegistry& registry);

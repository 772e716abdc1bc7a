#pragma once
// `WatchVideoHandler`: the level scene's relay of the coin reward, on a panel of the complete
// screen. Each activation hides its own panel 3.2 s later (scaled: 3 s, then 0.2 s).
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class WatchVideoHandler : public engine::Behaviour {
 public:
  /// Set before the behaviour's first frame and kept while its panel is off; tests false once
  /// its scene is gone. A handler whose panel was never active in this scene cannot relay.
  static engine::Ref<WatchVideoHandler> instance;

  void onStart() override;
  /// Starts the routine that switches this object off 3.2 s later.
  void onActivate() override;

  /// The coin reward was earned: OnWatchVideoReward on the live level screen
  /// (VexlotUiManager::instance); nothing without one.
  void GiveReward();

 private:
  engine::Routine hideLater();
};

/// Registers "WatchVideoHandler" with its method "GiveReward".
void registerWatchVideoHandler(engine::TypeRegistry& registry);

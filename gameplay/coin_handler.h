#pragma once
// `CoinHandler`: a level prop that shows its effect (child 0) for 0.8 s (scaled) when a car has
// passed over it. Nothing is counted or paid.
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class CoinHandler : public engine::Behaviour {
 public:
  /// A solid contact ended with an object tagged "Player": child 0 on, and off again 0.8 s later.
  /// Each ended contact starts its own wait; the first to finish hides the child.
  void onContactEnd(const engine::Contact& contact) override;

  static constexpr double kShowSeconds = 0.8;

 private:
  engine::Routine hideEffect();
};

/// Registers "CoinHandler" (no fields).
void registerCoinHandler(engine::TypeRegistry& registry);

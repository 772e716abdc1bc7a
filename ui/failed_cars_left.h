#pragma once
// `FailedCarsLeft`: on the failed screen, says how many cars are still in the lot each time the
// screen is shown ("3 cars are still in the lot. Try again?").
#include <cstdint>
#include <string>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

class FailedCarsLeft : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> label;  ///< the screen's line under its title

  void onActivate() override;

  /// The line for `left` cars.
  static std::string lineFor(int32_t left);
};

/// Registers "FailedCarsLeft" with its field label.
void registerFailedCarsLeft(engine::TypeRegistry& registry);

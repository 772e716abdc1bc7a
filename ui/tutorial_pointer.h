#pragma once
// `TutorialPointer`: the tutorial's hand, pointing at the car to tap. It sits on a hand image
// inside a tutorial hint; while the hint shows, it follows the car named by `targetPath` on
// screen and taps at it: it dips towards the car and lifts again, over and over. A car that is
// gone or not built yet leaves the hand where it is. The tapping never ends by itself, so the hand
// is ambient motion while it shows (engine::Object::setAmbient): a window draws it at most 30
// times a second.
#include <string>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class TutorialPointer : public engine::Behaviour {
 public:
  /// Object path of the car, from the scene root ("Levels/level_000/Lot/Cars/red").
  std::string targetPath;
  /// Where the fingertip rests, from the car's centre on the canvas (reference units).
  engine::Vec2 offset{40, -70};
  /// Seconds of one tap.
  float period = 0.9f;
  /// How far the hand dips towards the car, reference units.
  float dip = 36;

  void onActivate() override;
  void onDeactivate() override;
  void onUpdate() override;

  /// The car's centre on the canvas, when it is there to point at.
  [[nodiscard]] bool targetOnCanvas(engine::Vec2& out) const;

 private:
  float age_ = 0;
};

/// Registers "TutorialPointer" with its fields targetPath, offset, period, dip.
void registerTutorialPointer(engine::TypeRegistry& registry);

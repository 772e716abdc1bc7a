#pragma once
// `LevelScreen`: what play needs from the level screen above it. The level manager writes the
// moves left and shows the level's extra panels, the car manager swaps the tutorial hints and ends
// the level; the screen itself lives in ui/, which implements this and publishes `current`.
//
// gameplay/ owns this interface so that it never includes the screen layer: play calls down into
// nothing above it, and the screens depend on play, not the other way round.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Text;
}  // namespace engine

class LevelScreen : public engine::Behaviour {
 public:
  /// The live level screen; `if (LevelScreen::current)` asks whether one is live. Set by the
  /// screen before its first frame.
  static engine::Ref<LevelScreen> current;

  /// The holder of the moves counter. Throws SetupError when the screen leaves it unset.
  virtual engine::Object& movesHolder() = 0;
  /// The moves counter label. Throws SetupError when unset.
  virtual engine::Text& movesLabel() = 0;
  /// The panel shown at the double-road level. Throws SetupError when unset.
  virtual engine::Object& doubleRoadPanel() = 0;
  /// The tutorial hand: child 0 is the first hint, child 1 the second. Throws SetupError when unset.
  virtual engine::Object& tutorialHand() = 0;

  /// The level is won: the complete screen.
  virtual void KR_LevelComplete() = 0;
  /// The level is lost: the failed screen.
  virtual void KR_LevelFailed() = 0;
};

#pragma once
// `VexlotLevelManager`: sits on every level object. Holds the level's move budget and confetti
// effect and shows the budget on the level screen when the level starts.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}

class VexlotLevelManager : public engine::Behaviour {
 public:
  /// The manager of the active level object; set before its first frame.
  static engine::Ref<VexlotLevelManager> instance;

  // ---- fields, in the editor's order
  /// The level's confetti effect, inactive until the level is complete.
  engine::Ref<engine::Object> ParticleConfetti;
  /// The move budget; during play the moves left, decremented in place by the tap handler.
  /// Level objects made from a level file get the file's "moves" (the one source of the budget).
  int32_t MoveToComplete = 0;

  /// Publishes `instance`. When a level screen is live: shows `moveTextParent`, writes the budget
  /// to `moveText`, logs "moves<N>", and at level index 8 shows `doubleRoadMapPanel`.
  void onStart() override;

  static constexpr int32_t kDoubleRoadLevel = 8;
};

/// Registers "VexlotLevelManager" with its editor fields.
void registerVexlotLevelManager(engine::TypeRegistry& registry);

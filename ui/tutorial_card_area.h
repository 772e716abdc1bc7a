#pragma once
// `TutorialCardArea`: on the level the tutorial plays on (level index 0), publishes the tutorial
// hints' card as the reserved screen area "tutorialCard" (engine/ui/reserved_areas.h) for as long
// as the level screen lives, shown or not, so the lot camera frames the lot above it and the card
// never hides a car. On other levels it publishes nothing.
#include "engine/behaviour.h"
#include "engine/ref.h"

namespace engine {
class Object;
class TypeRegistry;
}  // namespace engine

inline constexpr const char* kTutorialCardArea = "tutorialCard";

class TutorialCardArea : public engine::Behaviour {
 public:
  engine::Ref<engine::Object> card;  ///< the hints' card (both hints place theirs alike)

  void onStart() override;
  void onDestroy() override;

 private:
  bool published_ = false;
};

/// Registers "TutorialCardArea" with its field card.
void registerTutorialCardArea(engine::TypeRegistry& registry);

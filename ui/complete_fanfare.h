#pragma once
// `CompleteFanfare`: the complete panel's entrance. It sits on the complete panel and acts each
// time the panel is switched on: the panel springs up into place, and a handful of coins fly from
// the panel's coin badge to the coin bar. It only animates what the level screen has already
// decided and never touches the coin bar's text, which shows the stored balance from the moment
// the level is won. All in scaled time, well inside the three seconds before the Next button.
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class CompleteFanfare : public engine::Behaviour {
 public:
  /// Holder of the flying coin images (inactive when idle); its children fly one after another.
  engine::Ref<engine::Object> flyingCoins;
  /// Canvas positions (relative to the canvas centre, reference units) where coins start and land.
  engine::Vec2 flyFrom{0, 0};
  engine::Vec2 flyTo{0, 0};
  /// How far below its place the panel starts, reference units.
  float riseFrom = 360;
  float popTime = 0.3f;
  float flyTime = 0.55f;
  /// Seconds between one coin's start and the next.
  float coinGap = 0.06f;

  void onActivate() override;
  void onUpdate() override;
  void onDeactivate() override;

  [[nodiscard]] bool playing() const { return age_ >= 0; }
  /// Seconds from the panel's appearance to the last coin's landing.
  [[nodiscard]] float totalTime() const;

 private:
  void place(float t);
  engine::Vec2 home_{0, 0};
  bool haveHome_ = false;
  float age_ = -1;
};

/// Registers "CompleteFanfare" with the fields above.
void registerCompleteFanfare(engine::TypeRegistry& registry);

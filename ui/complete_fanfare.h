#pragma once
// `CompleteFanfare`: the complete panel's entrance. It sits on the complete panel and acts each
// time the panel is switched on: the panel springs up into place, and a handful of coins fly from
// the panel's coin badge to the coin bar while the balance there counts up to the stored value.
// It only animates what the level screen has already decided: the balance is paid and stored
// before, and the count ends on "TotalCash" exactly. All in scaled time, well inside the three
// seconds before the Next button.
#include <cstdint>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

class CompleteFanfare : public engine::Behaviour {
 public:
  /// The coin bar's balance label.
  engine::Ref<engine::Text> coinText;
  /// Holder of the flying coin images (inactive when idle); its children fly one after another.
  engine::Ref<engine::Object> flyingCoins;
  /// Canvas positions (relative to the canvas centre, reference units) where coins start and land.
  engine::Vec2 flyFrom{0, 0};
  engine::Vec2 flyTo{0, 0};
  /// Coins the completion paid: the count runs from the balance less this amount.
  int32_t amount = 150;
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
  /// Seconds from the panel's appearance to the last coin's landing (the count's end).
  [[nodiscard]] float totalTime() const;

 private:
  void place(float t);
  engine::Vec2 home_{0, 0};
  bool haveHome_ = false;
  float age_ = -1;
  int64_t from_ = 0;
  int64_t to_ = 0;
};

/// Registers "CompleteFanfare" with the fields above.
void registerCompleteFanfare(engine::TypeRegistry& registry);

#pragma once
// `LockedLevel`: the answer to a tap on a level that is still locked. It sits on a level button's
// lock cover (active only while the level is locked, when the button itself takes no clicks): a
// tap on it, a press and release in place rather than a drag of the list, shakes the lock and
// sounds the menu's click ("Button Click"), so the player sees the level is closed. A tap on a
// control drawn over the lock (the watch-video offer of the first locked level) is that
// control's alone: the lock neither shakes nor clicks.
#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class LockedLevel : public engine::Behaviour {
 public:
  /// Seconds of the shake, and how far it swings (reference units).
  float shakeTime = 0.35f;
  float swing = 14;

  void onUpdate() override;
  void onDeactivate() override;

  [[nodiscard]] bool shaking() const { return age_ >= 0; }

 private:
  /// Whether the lock (or a part of it) is the topmost UI under this screen point.
  bool under(engine::Vec2 screen) const;
  float age_ = -1;
  engine::Vec2 home_{0, 0};
};

/// Registers "LockedLevel" with its fields shakeTime and swing.
void registerLockedLevel(engine::TypeRegistry& registry);

#include "ui/locked_level.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {
// A press that travels further than this (screen pixels) is a drag of the list, not a tap.
constexpr float kTapSlop = 20;
}  // namespace

bool LockedLevel::under(engine::Vec2 screen) const {
  auto* ui = runtime().findSystem<engine::UiSystem>();
  for (const engine::Object* o = ui ? ui->hitTest(screen) : nullptr; o; o = o->parent())
    if (o == &object()) return true;
  return false;
}

void LockedLevel::onUpdate() {
  auto& rect = object().require<engine::RectTransform>();
  const engine::Input& in = input();
  // Only where the lock is what the finger meets: a control drawn over it (the watch-video offer)
  // takes its own taps.
  if (in.pointerUp() && glm::distance(in.pointerPosition(), in.downPosition()) <= kTapSlop && under(in.pointerPosition()) &&
      under(in.downPosition())) {
    if (age_ < 0) home_ = rect.anchoredPosition;
    age_ = 0;
    if (engine::Object* click = runtime().find("Button Click"))
      if (auto* sound = click->get<engine::AudioSource>()) sound->play();
  }
  if (age_ < 0) return;
  age_ += deltaTime();
  const float t = age_ / shakeTime;
  if (t >= 1) {
    rect.anchoredPosition = home_;
    age_ = -1;
    return;
  }
  rect.anchoredPosition = home_ + engine::Vec2(swing * std::sin(t * 6.2831853f * 3) * (1 - t), 0);
}

void LockedLevel::onDeactivate() {
  // A shake cut short by deactivation must not leave the lock displaced.
  if (age_ < 0) return;
  object().require<engine::RectTransform>().anchoredPosition = home_;
  age_ = -1;
}

void registerLockedLevel(engine::TypeRegistry& registry) {
  registry.add<LockedLevel>("LockedLevel").field("shakeTime", &LockedLevel::shakeTime).field("swing", &LockedLevel::swing);
}

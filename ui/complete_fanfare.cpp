/*
 * Animates a panel's rise and its flying coins from a single clock, age_, where a negative value
 * means idle. Activation restarts the clock and poses the first frame, each update advances it and
 * hands it to place(), and the end of the run or a deactivation makes it idle again. Every pose is
 * computed from the clock alone, so a skipped frame loses nothing.
 */
#include "ui/complete_fanfare.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/ui/rect_transform.h"

namespace {
// Overshoots a little and settles: 0 -> 1.
float easeOutBack(float t) {
  // At t = 0 the terms give 1 - 2.7 + 1.7 = 0. Near t = 0.58 the curve peaks at about 1.10, which
  // lifts a panel with riseFrom 360 some 36 units above its place.
  const float c = 1.7f;
  float u = t - 1;
  return 1 + (c + 1) * u * u * u + c * u * u;
}
float easeInOut(float t) { return t * t * (3 - 2 * t); }
}  // namespace

float CompleteFanfare::totalTime() const {
  size_t coins = flyingCoins ? flyingCoins->childCount() : 0;
  // The last of n coins starts n - 1 gaps late: with the default times, 5 coins take 0.3 + 0.55 +
  // 4 * 0.06 = 1.09 s.
  return popTime + flyTime + coinGap * static_cast<float>(coins > 0 ? coins - 1 : 0);
}

void CompleteFanfare::onActivate() {
  auto& rect = object().require<engine::RectTransform>();
  // Read only once, because place() moves the panel away from this position.
  if (!haveHome_) {
    home_ = rect.anchoredPosition;
    haveHome_ = true;
  }
  age_ = 0;
  if (flyingCoins) flyingCoins->setActive(true);
  place(0);
}

void CompleteFanfare::onDeactivate() {
  // A finished run has already left the panel at home_ with the coins off.
  if (age_ < 0) return;
  age_ = -1;
  object().require<engine::RectTransform>().anchoredPosition = home_;
  if (flyingCoins) flyingCoins->setActive(false);
}

void CompleteFanfare::onUpdate() {
  if (age_ < 0) return;
  age_ += deltaTime();
  place(age_);
  if (age_ >= totalTime()) {
    age_ = -1;
    if (flyingCoins) flyingCoins->setActive(false);
  }
}

void CompleteFanfare::place(float t) {
  auto& rect = object().require<engine::RectTransform>();
  float rise = std::clamp(t / popTime, 0.0f, 1.0f);
  rect.anchoredPosition = home_ - engine::Vec2(0, riseFrom * (1 - easeOutBack(rise)));

  if (flyingCoins) {
    engine::Object& holder = *flyingCoins;
    for (size_t i = 0; i < holder.childCount(); ++i) {
      engine::Object& coin = holder.child(i);
      float start = popTime + coinGap * static_cast<float>(i);
      float u = (t - start) / flyTime;
      coin.setActive(u >= 0 && u < 1);
      if (u < 0 || u >= 1) continue;
      float e = easeInOut(u);
      // An arc: up and over, landing on the coin bar.
      engine::Vec2 p = flyFrom + (flyTo - flyFrom) * e + engine::Vec2(0, 220 * std::sin(3.14159265f * u));
      coin.require<engine::RectTransform>().anchoredPosition = p;
    }
  }
}

void registerCompleteFanfare(engine::TypeRegistry& registry) {
  registry.add<CompleteFanfare>("CompleteFanfare")
      .field("flyingCoins", &CompleteFanfare::flyingCoins)
      .field("flyFrom", &CompleteFanfare::flyFrom)
      .field("flyTo", &CompleteFanfare::flyTo)
      .field("riseFrom", &CompleteFanfare::riseFrom)
      .field("popTime", &CompleteFanfare::popTime)
      .field("flyTime", &CompleteFanfare::flyTime)
      .field("coinGap", &CompleteFanfare::coinGap);
}

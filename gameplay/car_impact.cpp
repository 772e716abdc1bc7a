/*
 * Plays the visible part of a collision from two timers, one for the spark and one for the wobble,
 * where -1 means idle and any value from 0 up is the seconds played so far. The contact handlers
 * run on the driving car: they start its own spark and call Wobble on the other car's CarImpact,
 * so one hit can set off timers in two objects. onUpdate advances both timers, and onLateUpdate
 * pins the spark and then lets rest switch the behaviour off.
 */
#include "gameplay/car_impact.h"

#include <algorithm>
#include <cmath>

#include "engine/contact.h"
#include "engine/registry.h"
#include "engine/shape.h"
#include "gameplay/car_controller.h"

namespace {
constexpr const char* kCarTag = "Player";
constexpr const char* kFrontTag = "CarFront";
constexpr float kFlashFrom = 0.35f;
constexpr float kFlashTo = 2.4f;
constexpr float kSparkHeight = 0.55f;
}  // namespace

void CarImpact::onStart() {
  remember();
  rest();
}

void CarImpact::rest() {
  // Contacts still reach a switched-off behaviour; only the frame calls wait for the next hit.
  if (sparkAge_ < 0 && wobbleAge_ < 0) setEnabled(false);
}

// Takes the resting scale and colour once, from whichever of onStart and Wobble comes first.
// Without the guard, a second hit during a wobble would store the squashed shape as the resting
// one.
void CarImpact::remember() {
  if (remembered_) return;
  remembered_ = true;
  engine::Object& b = body();
  bodyScale_ = b.transform().localScale();
  if (auto* s = b.get<engine::Shape>()) bodyColor_ = s->color;
}

engine::Object& CarImpact::body() const { return object().child(0); }

bool CarImpact::driving() const {
  auto* controller = object().get<CarController>();
  return controller && controller->ScriptBool;
}

void CarImpact::onContactBegin(const engine::Contact& contact) {
  if (!driving() || !contact.other().compareTag(kCarTag)) return;
  ShowSpark(contact.point);
  if (auto* other = contact.other().get<CarImpact>()) other->Wobble();
}

void CarImpact::onTriggerEnter(const engine::Contact& contact) {
  if (!driving() || !contact.other().compareTag(kFrontTag)) return;
  ShowSpark(contact.point);
  if (auto* other = contact.other().getInParents<CarImpact>()) other->Wobble();
}

void CarImpact::ShowSpark(const engine::Vec3& at) {
  sparkAt_ = {at.x, kSparkHeight, at.z};
  sparkAge_ = 0;
  engine::Object& s = *spark;
  s.setActive(false);  // a new hit starts the burst again
  s.transform().setPosition(sparkAt_);
  s.setActive(true);
  setEnabled(true);
}

void CarImpact::Wobble() {
  remember();
  wobbleAge_ = 0;
  setEnabled(true);
}

void CarImpact::onUpdate() {
  const float dt = deltaTime();
  if (sparkAge_ >= 0) {
    engine::Object& s = *spark;
    float t = std::clamp(sparkAge_ / flashTime, 0.0f, 1.0f);
    if (auto* flash = s.get<engine::Shape>()) {
      // The square root makes the flash grow fast and then slow down: at a quarter of flashTime, t
      // is 0.25 and the size is already 0.35 + 2.05 * 0.5 = 1.375.
      float size = kFlashFrom + (kFlashTo - kFlashFrom) * std::sqrt(t);
      flash->size = {size, size * 0.35f, size};
      flash->color.a = 0.9f * (1 - t);
    }
    sparkAge_ += dt;
    // The burst's particles live a little longer than the flash.
    if (sparkAge_ > flashTime * 2.5f) {
      s.setActive(false);
      sparkAge_ = -1;
    }
  }
  if (wobbleAge_ >= 0) {
    engine::Object& b = body();
    float t = wobbleAge_ / wobbleTime;
    // The end writes the remembered values back exactly, so no rounding is left over from the last
    // wobble frame.
    if (t >= 1) {
      b.transform().setLocalScale(bodyScale_);
      if (auto* s = b.get<engine::Shape>()) s->color = bodyColor_;
      wobbleAge_ = -1;
    } else {
      // A damped squash: wider and flatter, then back past rest, three times in all.
      float w = std::sin(t * 6.2831853f * 1.5f) * (1 - t);
      // At t = 1/6 the sine peaks and w is about 0.83, giving 1.13 times the width and 0.82 times
      // the height.
      b.transform().setLocalScale({bodyScale_.x * (1 + 0.16f * w), bodyScale_.y * (1 - 0.22f * w), bodyScale_.z * (1 - 0.08f * w)});
      if (auto* s = b.get<engine::Shape>()) {
        float light = 0.55f * (1 - t) * (1 - t);
        s->color = {bodyColor_.r + (1 - bodyColor_.r) * light, bodyColor_.g + (1 - bodyColor_.g) * light,
                    bodyColor_.b + (1 - bodyColor_.b) * light, bodyColor_.a};
      }
      wobbleAge_ += dt;
    }
  }
}

void CarImpact::onLateUpdate() {
  // The spark is the driving car's child: held where the cars met once the car has moved.
  if (sparkAge_ >= 0) spark->transform().setPosition(sparkAt_);
  rest();
}

void registerCarImpact(engine::TypeRegistry& registry) {
  registry.add<CarImpact>("CarImpact")
      .field("spark", &CarImpact::spark)
      .field("flashTime", &CarImpact::flashTime)
      .field("wobbleTime", &CarImpact::wobbleTime);
}

#pragma once
// `CarImpact`: what a collision looks like. It sits on a car beside its CarController and reacts
// to the same contacts the controller does, while the controller is enabled (its ScriptBool): a
// car run into ("Player") or a car front entered ("CarFront"). The driving car shows a spark and
// a flash at the contact point; the car it hit squashes and wobbles for a moment and lights up.
// Sound, reverse and nudge stay the controller's and the nudges' work.
//
// The effects run in the frame of the hit: contacts come in the physics step, before the frame's
// updates, and switch the behaviour on; it switches itself off again once nothing plays, so an
// idle car costs no frame calls. The spark, a child of the driving car, is held at the contact
// point in the late update, after the car has moved.
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class Shape;
class TypeRegistry;
}  // namespace engine

class CarImpact final : public engine::Behaviour {
 public:
  /// Child object shown at the contact point: a ParticleEffect burst and a Shape (the flash).
  engine::Ref<engine::Object> spark;
  /// Seconds the flash grows and fades.
  float flashTime = 0.25f;
  /// Seconds the hit car squashes and wobbles.
  float wobbleTime = 0.35f;

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onContactBegin(const engine::Contact& contact) override;
  void onTriggerEnter(const engine::Contact& contact) override;

  /// The spark and flash at a world point (pinned there while the car moves on).
  void ShowSpark(const engine::Vec3& at);
  /// The squash, wobble and light-up of a car that was hit.
  void Wobble();

  [[nodiscard]] bool sparkPlaying() const { return sparkAge_ >= 0; }
  [[nodiscard]] bool wobbling() const { return wobbleAge_ >= 0; }

 private:
  bool driving() const;
  void remember();
  /// Switched off while neither the spark nor the wobble plays.
  void rest();
  engine::Object& body() const;

  engine::Vec3 sparkAt_{0, 0, 0};
  float sparkAge_ = -1;
  float wobbleAge_ = -1;
  bool remembered_ = false;
  engine::Vec3 bodyScale_{1, 1, 1};
  engine::Color bodyColor_{1, 1, 1, 1};
};

/// Registers "CarImpact" with its fields spark, flashTime, wobbleTime.
void registerCarImpact(engine::TypeRegistry& registry);

/*
 * Slides an object out along the subclass's direction and back, driven by two flags that act as a
 * small state machine. Each enable resets the flags and starts a timed routine that ends the
 * slide, finished or not. The home point is recorded only at the first start, so later slides
 * still measure from it and return to it.
 */
#include "gameplay/ping_pong_nudge.h"

#include <typeinfo>

#include "engine/registry.h"
#include "gameplay/ping_pong_front.h"
#include "gameplay/ping_pong_movement.h"
#include "gameplay/register.h"

void PingPongNudge::onActivate() {
  startRoutine(EndPoint());
  hasMovedForward = false;
  hasMovedBackword = true;
}

void PingPongNudge::onStart() { initialPosition = transform().position(); }

void PingPongNudge::onUpdate() {
  engine::Transform& t = transform();
  const float step = moveSpeed * deltaTime();
  if (!hasMovedForward) {
    t.setPosition(t.position() + slideDirection() * step);
    // Measures from home, not the path covered. With the defaults, speed 2 gives about 2 units
    // before the 1 s cut-off, so distance 5 is not reached and no return begins.
    if (glm::distance(initialPosition, t.position()) >= moveDistance) {
      hasMovedForward = true;
      hasMovedBackword = false;
    }
  }
  // Not an else: the frame that reaches the limit also takes the first step back.
  if (!hasMovedBackword) {
    t.setPosition(engine::moveTowards(t.position(), initialPosition, step));
    if (glm::distance(initialPosition, t.position()) < kHomeDistance) {
      hasMovedForward = true;
      hasMovedBackword = true;
    }
  }
}

engine::Routine PingPongNudge::EndPoint() {
  co_await engine::wait(kCutOff);
  // The first behaviour of this same class on the object, which need not be this one.
  for (auto& b : object().behaviours()) {
    engine::Behaviour& other = *b;
    // Compares the exact runtime class, so a PingPongFront and a PingPongMovement on one object do
    // not switch each other off.
    if (typeid(other) == typeid(*this)) {
      other.setEnabled(false);
      break;
    }
  }
}

namespace {

template <class T>
void registerNudgeFields(engine::TypeBuilder<T>& type) {
  // Naming an inherited field through PingPongNudge gives a pointer to a member of the base; the
  // cast makes it one of T, matching the TypeBuilder.
  type.field("moveDistance", static_cast<float T::*>(&PingPongNudge::moveDistance))
      .field("moveSpeed", static_cast<float T::*>(&PingPongNudge::moveSpeed))
      .field("initialPosition", static_cast<engine::Vec3 T::*>(&PingPongNudge::initialPosition))
      .field("hasMovedForward", static_cast<bool T::*>(&PingPongNudge::hasMovedForward))
      .field("hasMovedBackword", static_cast<bool T::*>(&PingPongNudge::hasMovedBackword));
}

}  // namespace

void registerPingPongMovement(engine::TypeRegistry& registry) {
  auto type = registry.add<PingPongMovement>("PingPongMovement");
  registerNudgeFields(type);
}

void registerPingPongFront(engine::TypeRegistry& registry) {
  auto type = registry.add<PingPongFront>("PingPongFront");
  registerNudgeFields(type);
}

void registerPingPongNudges(engine::TypeRegistry& registry) {
  registerPingPongMovement(registry);
  registerPingPongFront(registry);
}

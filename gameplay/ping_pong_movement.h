#pragma once
// `PingPongMovement`: the nudge of a car (tagged "Player") that another car collided with; it
// slides along the car's own forward axis and back. See gameplay/ping_pong_nudge.h.
#include "gameplay/ping_pong_nudge.h"

class PingPongMovement final : public PingPongNudge {
 protected:
  engine::Vec3 slideDirection() const override { return transform().forward(); }
};

/// Registers "PingPongMovement" with moveDistance, moveSpeed, initialPosition, hasMovedForward,
/// hasMovedBackword.
void registerPingPongMovement(engine::TypeRegistry& registry);

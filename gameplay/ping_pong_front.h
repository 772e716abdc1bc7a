#pragma once
// `PingPongFront`: the nudge of the object owning a "CarFront" trigger that a car entered (the car
// whose front was hit); it slides along the object's own backward axis and back.
// See gameplay/ping_pong_nudge.h.
#include "gameplay/ping_pong_nudge.h"

class PingPongFront final : public PingPongNudge {
 protected:
  engine::Vec3 slideDirection() const override { return -transform().forward(); }
};

/// Registers "PingPongFront" with the same fields as PingPongMovement.
void registerPingPongFront(engine::TypeRegistry& registry);

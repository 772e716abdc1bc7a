/*
 * Replays one car's run in fixed steps, then tests the recorded rectangles against gates and
 * parked cars. sweepCar does the stepping and files body, front trigger and leg under one shared
 * entry index, which the gate fields also use. The other cars play no part in the stepping;
 * meetings with them are judged afterwards by sweepMeets and runMeetsCar, which only read a
 * finished sweep.
 */
#include "lot/car_sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace lot {

namespace {

using engine::Quat;
using engine::Vec3;

// The level builder's "CarFront" trigger: reaching this far ahead of the nose, 0.8 of the width.
constexpr float kFrontReach = 0.3f;
constexpr float kFrontWidthShare = 0.8f;
// A run that has not left after this long never will (a path of 200 units).
constexpr int kMaxFrames = 60 * 40;

Vec3 onGround(engine::Vec2 p) { return {p.x, LevelMeasures::kRideHeight, p.y}; }

OrientedRect bodyAt(const LevelCar& car, const Vec3& position, const Quat& rotation) {
  const Vec3 f = engine::forwardOf(rotation);
  Vec2 forward = glm::normalize(Vec2(f.x, f.z));
  Vec2 right(forward.y, -forward.x);
  return {Vec2(position.x, position.z), car.size * 0.5f, right, forward};
}

// Centred half the car's length plus half the reach ahead, so the trigger starts flush with the
// nose: a 1.1 by 2.2 car gets a centre 1.25 ahead and half extents 0.44 by 0.15.
OrientedRect frontOf(const LevelCar& car, const OrientedRect& body) {
  return {body.centre + body.forward * (car.size.y / 2 + kFrontReach / 2), Vec2(car.size.x * kFrontWidthShare, kFrontReach) * 0.5f,
          body.right, body.forward};
}

void extend(CarSweep& s, const OrientedRect& r) {
  s.boundsMin = glm::min(s.boundsMin, r.boundsMin());
  s.boundsMax = glm::max(s.boundsMax, r.boundsMax());
}

}  // namespace

OrientedRect parkedBody(const LevelCar& car) { return OrientedRect::at(car.spot, car.size, car.heading); }

OrientedRect parkedFront(const LevelCar& car) { return frontOf(car, parkedBody(car)); }

OrientedRect gateRect(const LevelExit& exit) { return OrientedRect::at(exit.at, exit.size, exit.heading); }

CarSweep sweepCar(const LevelCar& car, const std::vector<LevelExit>& exits) {
  const float dt = engine::Runtime::kFixedDelta;
  const int exitDelayFrames = static_cast<int>(std::ceil(CarRules::kExitDelay / dt)) + 2;

  std::vector<Vec3> waypoints{onGround(car.spot)};
  for (engine::Vec2 p : car.path) waypoints.push_back(onGround(p));
  std::vector<OrientedRect> gates;
  for (const LevelExit& e : exits) gates.push_back(gateRect(e));

  CarSweep s;
  Vec3 position = waypoints[0];
  Quat rotation = engine::fromEulerDegrees({0, car.heading, 0});
  s.bodies.push_back(bodyAt(car, position, rotation));
  s.fronts.push_back(frontOf(car, s.bodies.back()));
  s.legs.push_back(0);
  // The front trigger at the spot is left out of the bounds; sweepMeets never reports a meeting at
  // entry 0, so its early rejection stays correct.
  s.boundsMin = s.bodies[0].boundsMin();
  s.boundsMax = s.bodies[0].boundsMax();

  std::vector<bool> touching(gates.size());
  std::vector<int> firstTouch(gates.size(), -1);
  // A gate already touched at the spot cannot set gateEnter until it is left, yet the end of that
  // contact still counts the car out.
  for (size_t g = 0; g < gates.size(); ++g) touching[g] = overlaps(s.bodies[0], gates[g]);

  size_t index = 0;
  int stopAt = -1;
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    if (stopAt >= 0 && frame > stopAt) break;
    if (index >= waypoints.size()) break;  // the path's end: the car stops there
    const Vec3 offset = waypoints[index] - position;
    // Reaching a waypoint uses up a frame without adding an entry. The spot itself is waypoint 0,
    // so frame 1 only advances the index and frame 2 makes entry 1; frame numbers and entry
    // indices must not be mixed.
    if (glm::length(offset) < CarRules::kArriveDistance) {
      ++index;
      continue;
    }
    rotation = engine::slerpClamped(rotation, engine::lookRotation(offset), LevelMeasures::kTurnRate * dt);
    // Heads straight for the waypoint whatever the rotation, so the body may slide slightly
    // sideways while the nose is still turning.
    position = engine::moveTowards(position, waypoints[index], LevelMeasures::kDriveSpeed * dt);
    const OrientedRect body = bodyAt(car, position, rotation);
    s.bodies.push_back(body);
    s.fronts.push_back(frontOf(car, body));
    extend(s, s.fronts.back());
    s.legs.push_back(std::max(0, static_cast<int>(index) - 1));
    extend(s, body);
    // Once counted out, the car still adds poses until stopAt or its path's end, but no later gate
    // contact may replace the first.
    if (s.gate >= 0) continue;
    for (size_t g = 0; g < gates.size(); ++g) {
      const bool now = overlaps(body, gates[g]);
      if (now && !touching[g] && s.gateEnter < 0) s.gateEnter = static_cast<int>(s.bodies.size()) - 1;
      if (now && firstTouch[g] < 0) firstTouch[g] = static_cast<int>(s.bodies.size()) - 1;
      if (!now && touching[g]) {
        s.gate = static_cast<int>(g);
        s.gateTouch = firstTouch[g];
        s.gateLeave = static_cast<int>(s.bodies.size()) - 1;
        // The end is seen by the next physics step; the car is switched off the exit delay later.
        s.framesToExit = frame + 1;
        stopAt = frame + exitDelayFrames;
        break;
      }
      touching[g] = now;
    }
  }
  return s;
}

int strayAfterExit(const CarSweep& sweep, const std::vector<LevelExit>& exits) {
  if (!sweep.leaves()) return -1;
  const OrientedRect gate = gateRect(exits[static_cast<size_t>(sweep.gate)]);
  // Measured along the gate's heading: a gate centred at z 10, heading 0 and 1 deep, has its outer
  // face at 10.5, so a corner at 10.4 is a stray.
  const float outerFace = glm::dot(gate.centre, gate.forward) + gate.half.y;
  for (size_t i = static_cast<size_t>(sweep.gateLeave); i < sweep.bodies.size(); ++i)
    for (Vec2 c : sweep.bodies[i].corners())
      if (glm::dot(c, gate.forward) < outerFace - 1e-4f) return static_cast<int>(i);
  return -1;
}

bool sweepMeets(const CarSweep& sweep, const OrientedRect& rect, float margin, bool fronts) {
  const OrientedRect r = rect.grown(margin);
  const Vec2 lo = r.boundsMin(), hi = r.boundsMax();
  if (hi.x <= sweep.boundsMin.x || lo.x >= sweep.boundsMax.x || hi.y <= sweep.boundsMin.y || lo.y >= sweep.boundsMax.y)
    return false;
  const std::vector<OrientedRect>& rects = fronts ? sweep.fronts : sweep.bodies;
  // Only a change from apart to touching counts: touching, touching, apart gives false, while
  // touching, apart, touching gives true. The sweep must hold at least entry 0.
  bool wasTouching = overlaps(rects[0], r);
  for (size_t i = 1; i < rects.size(); ++i) {
    const OrientedRect& b = rects[i];
    const Vec2 bl = b.boundsMin(), bh = b.boundsMax();
    const bool now = !(bh.x <= lo.x || bl.x >= hi.x || bh.y <= lo.y || bl.y >= hi.y) && overlaps(b, r);
    if (now && !wasTouching) return true;
    wasTouching = now;
  }
  return false;
}

// The car's own front trigger reaching a parked body is deliberately not among the tests, so that
// alone does not make the parked car a blocker.
bool runMeetsCar(const CarSweep& sweep, const OrientedRect& parkedBody, const OrientedRect& parkedFront, float margin) {
  return sweepMeets(sweep, parkedBody, margin) || sweepMeets(sweep, parkedFront, margin) || sweepMeets(sweep, parkedFront, margin, true);
}

}  // namespace lot

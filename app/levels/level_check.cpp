/*
 * Proves that a level can be driven within its lot by sweeping each car along its path and testing
 * the rectangles it covers. The text and file entry points parse first and then hand over to
 * checkLevel, which takes the cars in level order and throws at the first fault. The sweeps that
 * pass are kept in that same order, so sweeps[i] belongs to level.cars[i].
 */
#include "app/levels/level_check.h"

#include <cstdio>

#include "app/levels/lot_bounds.h"

namespace levels {

namespace {

[[noreturn]] void fail(const std::string& label, const LevelCar& car, const std::string& field, const std::string& cause) {
  throw LevelFileError(label + ": car '" + car.id + "': " + field + ": " + cause);
}

// Testing the four corners is enough: the bounds are convex, so the rest of the rectangle lies
// between them.
bool inside(const lot::OrientedRect& r, engine::Vec2 lo, engine::Vec2 hi) {
  // Slack for rounding: against a limit of 9, a corner at 9.00005 passes and one at 9.001 fails.
  const float eps = 1e-4f;
  for (engine::Vec2 c : r.corners())
    if (c.x < lo.x - eps || c.y < lo.y - eps || c.x > hi.x + eps || c.y > hi.y + eps) return false;
  return true;
}

std::string place(engine::Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", p.x, p.y);
  return buf;
}

std::string bounds(engine::Vec2 lo, engine::Vec2 hi) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "x %g..%g, z %g..%g", lo.x, hi.x, lo.y, hi.y);
  return buf;
}

}  // namespace

CheckedLevel checkLevel(LevelDesc level, const std::string& label) {
  // The level is moved out of the parameter here, so everything below reads out.level.
  CheckedLevel out{label, std::move(level), {}};
  for (const LevelCar& car : out.level.cars) {
    if (!inside(lot::parkedBody(car), kBoardMin, kBoardMax))
      fail(label, car, "spot", "the parked car reaches outside the board (" + bounds(kBoardMin, kBoardMax) + ")");
    lot::CarSweep sweep = lot::sweepCar(car, out.level.exits);
    if (!sweep.leaves())
      fail(label, car, "path", "the car never passes fully through an exit gate: its path ends before its contact with the gate ends");
    // stray indexes sweep.bodies and is negative when there is none; sweep.legs turns such an
    // index into the path entry to report.
    if (const int stray = lot::strayAfterExit(sweep, out.level.exits); stray >= 0) {
      const LevelExit& gate = out.level.exits[static_cast<size_t>(sweep.gate)];
      fail(label, car, "path[" + std::to_string(sweep.legs[static_cast<size_t>(sweep.gateTouch)]) + "]",
           "the route touches exit '" + gate.id + "' at " + place(sweep.bodies[static_cast<size_t>(sweep.gateTouch)].centre) +
               " before it leaves the lot for good (it is still in the lot at " + place(sweep.bodies[static_cast<size_t>(stray)].centre) +
               "); a car is counted out when its contact with a gate ends, so a gate may stand only on a route's last stretch out");
    }
    // Bodies from gateEnter on may cross the lot's edge, as the way out does. With gateEnter 40,
    // bodies 0 to 39 are tested; when it is negative, all are.
    const size_t lastInLot = sweep.gateEnter >= 0 ? static_cast<size_t>(sweep.gateEnter) : sweep.bodies.size();
    for (size_t i = 0; i < lastInLot; ++i) {
      if (!inside(sweep.bodies[i], kLotMin, kLotMax))
        fail(label, car, "path[" + std::to_string(sweep.legs[i]) + "]",
             "the car leaves the lot (" + bounds(kLotMin, kLotMax) + ") at " + place(sweep.bodies[i].centre) +
                 " before it reaches its exit gate");
    }
    out.sweeps.push_back(std::move(sweep));
  }
  return out;
}

CheckedLevel checkLevelText(const std::string& text, const std::string& label) { return checkLevel(parseLevelText(text, label), label); }

CheckedLevel checkLevelFile(const std::string& path, const std::string& label) {
  // Settled once, so that reading errors and geometry errors carry the same name.
  const std::string name = label.empty() ? path : label;
  return checkLevel(loadLevelFile(path, name), name);
}

}  // namespace levels

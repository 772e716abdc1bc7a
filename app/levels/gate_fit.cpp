#include "app/levels/gate_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lot/car_sweep.h"

namespace levels {

namespace {

using engine::Vec2;

// Room across a gate beside the outermost car that drives through it.
constexpr float kAcrossRoom = 0.5f;
// A fitted gate's depth: thin enough that a gate pushed out past a turn stays in the lot.
constexpr float kGateDepth = 0.4f;
// From a coin's centre: the prop and its sparkle.
constexpr float kCoinClearance = 0.6f;

struct Span {
  float lo = std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::lowest();
  void add(float v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

}  // namespace

// The gate a car's last stretch drives through (as the level check sees a gate passed: the path
// comes within half a car width of it); -1 when it passes none.
int lastStretchGate(const LevelCar& car, const std::vector<LevelExit>& exits) {
  const Vec2 from = car.path.size() > 1 ? car.path[car.path.size() - 2] : car.spot;
  for (size_t g = 0; g < exits.size(); ++g)
    if (lot::gateRect(exits[g]).grown(car.size.x / 2).meetsSegment(from, car.path.back())) return static_cast<int>(g);
  return -1;
}

std::vector<LevelExit> fitGates(const LevelDesc& level) {
  std::vector<LevelExit> fitted;
  std::vector<int> leavesBy;
  for (const LevelCar& car : level.cars) leavesBy.push_back(lastStretchGate(car, level.exits));
  for (size_t g = 0; g < level.exits.size(); ++g) {
    const LevelExit& exit = level.exits[g];
    const Vec2 out = lot::headingForward(exit.heading), across = lot::headingRight(exit.heading);
    // Across: the cars that leave through it, where their last stretch runs.
    Span used;
    for (size_t c = 0; c < level.cars.size(); ++c) {
      if (leavesBy[c] != static_cast<int>(g)) continue;
      const LevelCar& car = level.cars[c];
      const float at = glm::dot(car.path.back(), across);
      used.add(at - car.size.x / 2 - kAcrossRoom);
      used.add(at + car.size.x / 2 + kAcrossRoom);
    }
    if (used.lo > used.hi) continue;  // no car leaves through it
    // Out: at the lot's edge on its side, past every spot, every stretch of road and every turn
    // (a turning car's corners swing out) and every coin.
    float inner = std::numeric_limits<float>::lowest();
    for (size_t c = 0; c < level.cars.size(); ++c) {
      const LevelCar& car = level.cars[c];
      for (Vec2 corner : lot::parkedBody(car).corners()) inner = std::max(inner, glm::dot(corner, out) + kSideClearance);
      // Every stretch but the one out through this gate (those run along it, out of the lot).
      const size_t legs = leavesBy[c] == static_cast<int>(g) ? car.path.size() - 1 : car.path.size();
      Vec2 a = car.spot;
      for (size_t i = 0; i < legs; ++i) {
        const Vec2 b = car.path[i];
        const bool crosswise = std::abs(glm::dot(glm::normalize(b - a), out)) < 0.5f;
        if (crosswise) inner = std::max(inner, std::max(glm::dot(a, out), glm::dot(b, out)) + car.size.x / 2 + kSideClearance);
        if (i + 1 < car.path.size()) inner = std::max(inner, glm::dot(b, out) + kTurnClearance);
        a = b;
      }
    }
    for (const LevelCoin& coin : level.coins) inner = std::max(inner, glm::dot(coin.at, out) + kCoinClearance);
    LevelExit e = exit;
    if (inner > std::numeric_limits<float>::lowest()) {
      e.size = Vec2(used.hi - used.lo, std::min(exit.size.y, kGateDepth));
      e.at = across * ((used.lo + used.hi) / 2) + out * (inner + e.size.y / 2);
    }
    fitted.push_back(e);
  }
  return fitted;
}

}  // namespace levels

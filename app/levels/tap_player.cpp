/*
 * Plays a level by tapping cars one after another and stepping the simulation until each tap has
 * settled. playTaps walks the planned ids, may slip in a tap on a blocked car first, and hands
 * each tap to its inner play step. That step taps through the camera, polls the car's controller
 * and the manager's CarCounter, and records a TapOutcome. The set of ids still on the board links
 * the turns: it decides which cars are skipped and which count as blocked, and an id leaves it
 * only when its car was counted out. Each exit goes through finish, which fills in the closing
 * figures.
 */
#include "app/levels/tap_player.h"

#include <algorithm>
#include <random>
#include <set>

#include "engine/physics/camera.h"
#include "gameplay/car_controller.h"
#include "gameplay/level_file.h"
#include "gameplay/ping_pong_front.h"
#include "gameplay/ping_pong_movement.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"
#include "ui/vexlot_ui_manager.h"

namespace levels {

namespace {

size_t countErrors(engine::Console& console) {
  size_t n = 0;
  for (const auto& line : console.lines())
    if (line.level == engine::LogLevel::Error) ++n;
  return n;
}

// Reads 0 when there is no level manager, so finish can call it even when the check for a running
// level fails.
int movesLeft() { return VexlotLevelManager::instance ? VexlotLevelManager::instance->MoveToComplete : 0; }

// Taps the screen point of a spot half a car height above the car's position. Without a main
// camera no tap is sent; the move count then stays put, and play reports the tap as missed.
bool tapCar(engine::Harness& h, engine::Object& car) {
  engine::Camera* camera = engine::Camera::main(h.runtime());
  if (!camera) return false;
  const engine::Vec3 roof = car.transform().position() + engine::Vec3(0, LevelMeasures::kCarHeight / 2, 0);
  const engine::Vec3 screen = camera->worldToScreenPoint(roof, h.runtime().screenSize());
  h.tap({screen.x, screen.y});
  return true;
}

// The car whose nudge a hit switched on.
void findHitCar(engine::Object& cars, const engine::Object& self, TapOutcome& outcome) {
  for (const auto& c : cars.children()) {
    if (c.get() == &self) continue;
    auto* body = c->get<PingPongMovement>();
    auto* front = c->get<PingPongFront>();
    if ((body && body->enabled()) || (front && front->enabled())) {
      outcome.hitCar = c->name();
      // The body takes precedence: hitFront becomes true only when the front component is enabled
      // and the body one is not.
      outcome.hitFront = !(body && body->enabled());
      return;
    }
  }
}

}  // namespace

const char* outcomeName(TapOutcome::Kind kind) {
  switch (kind) {
    case TapOutcome::Kind::Left: return "left";
    case TapOutcome::Kind::Bounced: return "bounced";
    case TapOutcome::Kind::Missed: return "missed";
    case TapOutcome::Kind::Stalled: return "stalled";
  }
  return "?";
}

PlayResult playTaps(engine::Harness& h, const std::string& levelPath, const std::vector<std::string>& carIds,
                    const TapPlayOptions& options) {
  PlayResult result;
  // The console may already hold errors, so only the growth is reported: 3 lines before and 5 at
  // the end give errorLines 2.
  const size_t errorsBefore = countErrors(h.console());
  auto finish = [&](std::string failure) {
    result.failure = std::move(failure);
    result.movesLeft = movesLeft();
    result.errorLines = countErrors(h.console()) - errorsBefore;
    return result;
  };
  if (!VexlotManager::instance || !VexlotLevelManager::instance) return finish("the level scene has no running level");
  VexlotManager& manager = *VexlotManager::instance;
  result.budget = movesLeft();
  const double start = h.runtime().time().time;

  std::set<std::string> onBoard(carIds.begin(), carIds.end());
  std::mt19937_64 rng(options.seed);
  std::uniform_real_distribution<double> roll(0, 1);
  // A car on the board that cannot leave yet, other than `next`; empty when there is none.
  auto blockedCar = [&](const std::string& next) {
    std::vector<std::string> blocked;
    for (const std::string& id : carIds) {
      if (id == next || !onBoard.count(id)) continue;
      auto it = options.blockers.find(id);
      if (it == options.blockers.end()) continue;
      // One listed blocker still on the board is enough. With blockers B: [A, C], B stays blocked
      // after A leaves and is free once C has left too. A car without an entry counts as free.
      if (std::any_of(it->second.begin(), it->second.end(), [&](const std::string& b) { return onBoard.count(b) > 0; }))
        blocked.push_back(id);
    }
    if (blocked.empty()) return std::string();
    // The bounds are inclusive, hence size - 1; the empty check above keeps that from wrapping
    // round.
    return blocked[std::uniform_int_distribution<size_t>(0, blocked.size() - 1)(rng)];
  };
  // Taps one car and watches it settle; returns a failure, empty when play goes on.
  auto play = [&](const std::string& id) -> std::string {
    engine::Object* car = h.runtime().find(levelPath + "/Lot/Cars/" + id);
    CarController* controller = car ? car->get<CarController>() : nullptr;
    if (!controller || !car->activeInHierarchy()) return "car '" + id + "' is not on the board";
    TapOutcome outcome;
    outcome.car = id;
    const int before = movesLeft();
    const int countedBefore = manager.CarCounter;
    const double tapTime = h.runtime().time().time;
    tapCar(h, *car);
    // A hit shows as exactly one move spent: 5 before must read 4 now. Any other reading ends play
    // without adding to movesUsed.
    if (movesLeft() != before - 1) {
      outcome.kind = TapOutcome::Kind::Missed;
      result.taps.push_back(outcome);
      return "the tap over car '" + id + "' did not reach it";
    }
    ++result.movesUsed;
    bool reversed = false;
    const bool settled = h.runUntil(
        [&] {
          // This must come before reversed is set, so that the cars are searched once, at the
          // first poll that sees this car going backward.
          if (!reversed && controller->isMovingBackward) findHitCar(*car->parent(), *car, outcome);
          reversed = reversed || controller->isMovingBackward;
          // Once a car has been counted, the wait goes on until the tapped car is switched off,
          // and the bounce test below is no longer reached.
          if (manager.CarCounter > countedBefore) return !car->activeSelf();
          return reversed && !controller->enabled();
        },
        options.maxSecondsPerCar);
    outcome.seconds = h.runtime().time().time - tapTime;
    // If time runs out, the kind keeps its default, Stalled.
    if (settled) outcome.kind = manager.CarCounter > countedBefore ? TapOutcome::Kind::Left : TapOutcome::Kind::Bounced;
    if (outcome.kind == TapOutcome::Kind::Left) onBoard.erase(id);
    result.taps.push_back(outcome);
    if (manager.levelFailed()) return "the level failed after the tap on car '" + id + "' (the budget ran out)";
    if (outcome.kind == TapOutcome::Kind::Stalled) return "car '" + id + "' neither left nor came back";
    return "";
  };

  for (const std::string& id : carIds) {
    if (!onBoard.count(id)) continue;  // a mistake let it out early
    // With mistakes at 0 no random number is drawn. At 0.25 a roll of 0.1 is a mistake and 0.7 is
    // not; the planned car still gets its turn afterwards.
    if (options.mistakes > 0 && roll(rng) < options.mistakes) {
      if (std::string wrong = blockedCar(id); !wrong.empty()) {
        if (std::string failure = play(wrong); !failure.empty()) return finish(failure);
      }
    }
    if (std::string failure = play(id); !failure.empty()) return finish(failure);
  }
  result.seconds = h.runtime().time().time - start;

  // Cars all out before the level's count of its cars: the count completes the level.
  if (manager.CarCounter == static_cast<int>(carIds.size()) && !manager.levelWon())
    h.runUntil([&] { return manager.levelWon(); }, VexlotManager::kCountDelay);
  if (manager.CarCounter != static_cast<int>(carIds.size()) || !manager.levelWon())
    return finish("the level did not count every car out (" + std::to_string(manager.CarCounter) + " of " +
                  std::to_string(carIds.size()) + ")");
  if (options.waitForCompleteScreen) {
    const bool shown = h.runUntil(
        [] { return VexlotUiManager::instance && VexlotUiManager::instance->levelComplete &&
                    VexlotUiManager::instance->levelComplete->activeSelf(); },
        VexlotManager::kCompleteDelay + 1);
    if (!shown) return finish("the level-complete screen did not come up");
  }
  result.completed = true;
  return finish("");
}

}  // namespace levels

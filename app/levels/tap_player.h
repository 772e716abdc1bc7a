#pragma once
// Plays one level's taps in a live level scene, through the real pointer, camera ray, tap handler
// and car controllers: each car in turn is tapped over its roof and watched until it has left
// (counted and switched off), bounced back to its spot, or stalled.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/harness.h"

namespace levels {

struct TapOutcome {
  enum class Kind { Left, Bounced, Missed, Stalled };
  std::string car;
  Kind kind = Kind::Stalled;
  /// Simulated seconds from the tap to the car being counted (Left) or back on its spot (Bounced).
  double seconds = 0;
  /// Bounced: the car it ran into, and whether it met that car's front trigger rather than its
  /// body (the hit car's nudge tells).
  std::string hitCar;
  bool hitFront = false;
};

struct PlayResult {
  /// Every car left, the level counted them all, never failed, and (when asked for) the
  /// level-complete screen came up.
  bool completed = false;
  int budget = 0;
  /// Taps that hit a car (each costs a move).
  int movesUsed = 0;
  /// The level's moves left at the end (VexlotLevelManager.MoveToComplete).
  int movesLeft = 0;
  std::vector<TapOutcome> taps;
  /// Why it did not complete; empty when it did.
  std::string failure;
  /// Simulated seconds from the first tap to the last car's exit.
  double seconds = 0;
  /// Error lines the runtime wrote while playing (set-up errors of the scene or the level).
  size_t errorLines = 0;
};

struct TapPlayOptions {
  /// After the last exit, wait for the level screen's complete screen (KR_LevelComplete).
  bool waitForCompleteScreen = true;
  /// A car not counted after this much simulated time has stalled.
  double maxSecondsPerCar = 20;
  /// Before each planned tap, with this probability, a tap on a car that is still blocked (one
  /// whose blockers, by id, include a car still on the board): a player's mistake, which costs a
  /// move and bounces the car back.
  double mistakes = 0;
  std::map<std::string, std::vector<std::string>> blockers;
  uint64_t seed = 1;
};

/// Taps the cars of the active level object at `levelPath` (e.g. "Levels/level_003"; its cars
/// are "Lot/Cars/<id>" below it) by id, in
/// order, each once, waiting for each to be switched off (or back on its spot) before the next.
/// The scene's VexlotManager must have activated that level. Never throws for a level that goes
/// wrong: the result says what happened.
PlayResult playTaps(engine::Harness& harness, const std::string& levelPath, const std::vector<std::string>& carIds,
                    const TapPlayOptions& options = {});

/// Human-readable name of an outcome kind: "left", "bounced", "missed", "stalled".
const char* outcomeName(TapOutcome::Kind kind);

}  // namespace levels

#pragma once
// `solve`: proves a checked level solvable within its move budget. The blocking model finds a tap
// order (each car after the cars parked on its run); the real game then plays that order in the
// headless runtime and must count every car out, with no car running into another and moves to
// spare.
#include <string>
#include <vector>

#include "lot/blocking_graph.h"
#include "app/levels/level_check.h"
#include "app/levels/level_play.h"

namespace levels {

struct SolveReport {
  std::string label;
  bool solved = false;
  /// Why not, when not solved: a cycle of cars, a budget too small, or what went wrong in play.
  std::string failure;
  /// Car ids in tap order.
  std::vector<std::string> order;
  int cars = 0;
  int budget = 0;
  /// Taps needed: one per car (a tap on a blocked car only bounces it back, so no order does
  /// better, and the model's order needs no more).
  int minimumMoves = 0;
  /// Taps that can be wasted and the level still won: the budget less the minimum, less the one
  /// move that may never be spent (the move that leaves 0 fails the level).
  int spareMoves = 0;
  /// Difficulty: cars on the longest blocking chain, and cars whose run is clear at the start.
  int longestChain = 0;
  int freeAtStart = 0;
  /// What the real game did with the order.
  PlayResult play;
};

struct SolveOptions {
  /// Play the order with the real game (off: the model alone, for quick design loops).
  bool verify = true;
  LevelPlayOptions play;
};

/// Solves a checked level. Uses `harness` for the real play.
SolveReport solveLevel(const CheckedLevel& level, engine::Harness& harness, const SolveOptions& options = {});

/// The report as the tool prints it: the tap order, then one line of figures (or the failure).
std::string describeReport(const SolveReport& report);

}  // namespace levels

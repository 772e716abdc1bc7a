/*
 * Judges a level in two stages: the blocking model finds a tap order and checks it against the
 * budget, then playLevel tries that order in the real game. solveLevel fills the report as it goes
 * and returns at the first failure, so `solved` stays false and later figures keep their defaults.
 * describeReport turns the result into text.
 */
#include "app/levels/level_solver.h"

#include <cstdio>

namespace levels {

namespace {

std::string carList(const LevelDesc& level, const std::vector<int>& cars, const char* joint) {
  std::string out;
  for (size_t i = 0; i < cars.size(); ++i) out += (i ? joint : "") + level.cars[static_cast<size_t>(cars[i])].id;
  return out;
}

}  // namespace

SolveReport solveLevel(const CheckedLevel& checked, engine::Harness& harness, const SolveOptions& options) {
  const LevelDesc& level = checked.level;
  SolveReport r;
  r.label = checked.label;
  r.cars = static_cast<int>(level.cars.size());
  r.budget = level.moves;

  const lot::BlockingGraph graph = lot::buildBlockingGraph(level, checked.sweeps);
  const lot::BlockingOrder order = lot::orderCars(graph);
  r.freeAtStart = graph.freeAtStart();
  if (!order.solvable) {
    // The first car is repeated at the end to close the loop, so a cycle of A and B reads "A is
    // blocked by B is blocked by A".
    std::vector<int> loop = order.cycle;
    loop.push_back(order.cycle.front());
    r.failure = "no car of a blocking cycle can leave first: " + carList(level, loop, " is blocked by ");
    return r;
  }
  for (int c : order.order) r.order.push_back(level.cars[static_cast<size_t>(c)].id);
  r.longestChain = order.longestChain;
  r.minimumMoves = r.cars;
  // With 12 cars and a budget of 15 this is 15 - 1 - 12 = 2. A budget of 12 gives -1 and fails, as
  // the last tap would use up the last move.
  r.spareMoves = r.budget - 1 - r.minimumMoves;
  if (r.spareMoves < 0) {
    r.failure = "needs " + std::to_string(r.minimumMoves) + " moves, but a budget of " + std::to_string(r.budget) +
                " allows " + std::to_string(r.budget - 1) + " (the move that leaves 0 fails the level)";
    return r;
  }
  if (!options.verify) {
    r.solved = true;
    return r;
  }

  r.play = playLevel(harness, level, r.order, options.play);
  for (const TapOutcome& t : r.play.taps) {
    // Checked before completion, so the failure names the first car that did not leave and not
    // just the level's end.
    if (t.kind != TapOutcome::Kind::Left) {
      r.failure = "in play, car '" + t.car + "' " + outcomeName(t.kind) + " where the model has it leave";
      if (!t.hitCar.empty()) r.failure += std::string(" (it ran into ") + (t.hitFront ? "the front of " : "") + "car '" + t.hitCar + "')";
      return r;
    }
  }
  if (!r.play.completed) {
    r.failure = "in play: " + r.play.failure;
    return r;
  }
  // The order wastes no tap, so 12 cars on a budget of 15 must end with 3 left, one more than the
  // spare moves. Any other count means the game charges moves differently from the model.
  if (r.play.movesLeft != r.budget - r.minimumMoves) {
    r.failure = "in play the level ended with " + std::to_string(r.play.movesLeft) + " moves left, not " +
                std::to_string(r.budget - r.minimumMoves);
    return r;
  }
  // Even a level that was won fails if the runtime reported errors along the way.
  if (r.play.errorLines > 0) {
    r.failure = "in play the runtime wrote " + std::to_string(r.play.errorLines) + " error lines";
    return r;
  }
  r.solved = true;
  return r;
}

std::string describeReport(const SolveReport& r) {
  std::string out = r.label + ": ";
  if (!r.solved) return out + "UNSOLVABLE: " + r.failure + "\n";
  out += "solved";
  // A solved report without a completed play comes from the model-only path, so the text must not
  // claim a play.
  out += r.play.completed ? " in play" : " by the model (not played)";
  out += "\n  taps: ";
  for (size_t i = 0; i < r.order.size(); ++i) out += (i ? " " : "") + r.order[i];
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "\n  cars %d, budget %d, minimum moves %d, spare moves %d, difficulty: longest chain %d, free at start %d",
                r.cars, r.budget, r.minimumMoves, r.spareMoves, r.longestChain, r.freeAtStart);
  out += buf;
  if (r.play.completed) {
    std::snprintf(buf, sizeof buf, ", played in %.1f s", r.play.seconds);
    out += buf;
  }
  return out + "\n";
}

}  // namespace levels

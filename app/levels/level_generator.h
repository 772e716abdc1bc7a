#pragma once
// `generate`: makes a new level that is solvable within its budget. It builds the blocking order
// first: cars are placed one by one in the reverse of the order they will leave, each on a place
// whose way out is clear of every car already placed (those leave after it), preferring places
// that sit on the way of earlier cars, which is what makes chains long and free cars few. The
// best of many such builds is then proved with `solve` (the real game plays it).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/levels/level_solver.h"
#include "app/levels/lot_grid.h"
#include "engine/harness.h"

namespace levels {

class GenerateError : public std::runtime_error {
 public:
  explicit GenerateError(const std::string& what) : std::runtime_error(what) {}
};

struct GenerateOptions {
  uint32_t seed = 1;
  int cars = 12;
  /// 0 (gentle) to 1 (hardest): sets the targets below that are not given.
  float difficulty = 0.5f;
  /// Targets: cars on the longest blocking chain, cars free at the start, spare moves.
  std::optional<int> chain;
  std::optional<int> free;
  std::optional<int> spare;
  /// The lot; when unset one is chosen from the seed with room for the cars.
  std::optional<LotLayout> layout;
  /// Builds tried; the one nearest the targets is kept.
  int attempts = 1500;
};

struct GeneratedLevel {
  LevelDesc level;
  /// The file's comment: how it was made (the command line that makes it again) and its figures.
  std::string comment;
  LotLayout layout;
  int chainTarget = 0;
  int freeTarget = 0;
  /// The proof.
  SolveReport report;
};

/// The targets `options` asks for (given, or derived from difficulty and cars).
int chainTargetOf(const GenerateOptions& options);
int freeTargetOf(const GenerateOptions& options);
int spareTargetOf(const GenerateOptions& options);

/// Generates a level; the same options give the same level. Throws GenerateError when the lot
/// has no room for the cars or no build could be proved.
GeneratedLevel generateLevel(const GenerateOptions& options, engine::Harness& harness);

}  // namespace levels

#pragma once
// `validate`: a level file's format and geometry. First gameplay's own rules (the format, legs,
// gates crossed and cleared, spots apart, the budget; see gameplay/level_file.h), then the lot:
// every car's spot lies on the board, and its run, as the model drives it, stays in the lot until
// it reaches its exit gate and passes fully through it, out of the lot for good: a route that
// touches a gate and turns back into the lot would be counted out there, while still in the lot.
#include <string>
#include <vector>

#include "lot/car_sweep.h"
#include "gameplay/level_file.h"

namespace levels {

/// A level that passed every check, with its cars' sweeps (in car order).
struct CheckedLevel {
  std::string label;
  LevelDesc level;
  std::vector<lot::CarSweep> sweeps;
};

/// Reads and checks a level file; `label` names it in errors (the path when empty). Throws
/// LevelFileError with one message "<label>: car '<id>': <field>: <what is wrong>".
CheckedLevel checkLevelFile(const std::string& path, const std::string& label = {});
/// The same for JSON text.
CheckedLevel checkLevelText(const std::string& text, const std::string& label);
/// The lot checks for a level gameplay has already read.
CheckedLevel checkLevel(LevelDesc level, const std::string& label);

}  // namespace levels

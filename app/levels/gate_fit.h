#pragma once
// Gates drawn to the lot's own size: every gate a car leaves through is moved in to just past the
// cars and roads near it, and cut to the width they use; gates no car leaves through go. A small
// lot so stays small (the level scene frames it closer), and no gate stands where a car turns
// near it: a car grazing a gate on its way would be counted out there.
#include <vector>

#include "lot/level_desc.h"

namespace levels {

/// How far a gate's inner face keeps from a turn's waypoint: a turning car's corners swing out to
/// half its diagonal, and some room on top.
inline constexpr float kTurnClearance = 1.35f;
/// From a spot, or a straight stretch, whose car body ends there.
inline constexpr float kSideClearance = 0.3f;

/// The gates of `level` fitted to its cars (their spots and routes). A car leaves by the gate its
/// last stretch drives through.
std::vector<LevelExit> fitGates(const LevelDesc& level);

}  // namespace levels

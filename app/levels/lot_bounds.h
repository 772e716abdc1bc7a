#pragma once
// Where a level may put things, as the level scene draws it: the board that holds the cars' spots
// and the exit gates, inside the paved lot that a car may cross on its way out to its gate.
#include "engine/math.h"

namespace levels {

/// Parking spots (whole cars) lie inside the board.
inline constexpr engine::Vec2 kBoardMin{-6.0f, -10.0f};
inline constexpr engine::Vec2 kBoardMax{6.0f, 10.0f};
/// A car's body stays inside the lot from its spot until it reaches its exit gate.
inline constexpr engine::Vec2 kLotMin{-7.0f, -11.0f};
inline constexpr engine::Vec2 kLotMax{7.0f, 11.0f};

}  // namespace levels

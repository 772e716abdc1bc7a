#pragma once
// `render`: a top-down picture of a level for designers and reviews, drawn without a window: the
// lot, the exit gates, every car's run (the way the model drives it, turns included) in the car's
// colour, the bays and cars with their ids, the coins, and optionally the tap order.
#include <string>
#include <vector>

#include "app/levels/level_check.h"
#include "app/levels/raster.h"

namespace levels {

struct RenderOptions {
  /// Pixels per world unit.
  float scale = 40;
  /// Tap order (car ids) to number the cars by; empty: no numbers.
  std::vector<std::string> order;
  /// A line of text at the top.
  std::string title;
};

/// The picture covers x -9..9, z -14..14 (north up), whatever the lot's size, so pictures of
/// different levels share their scale.
Raster renderLevel(const CheckedLevel& level, const RenderOptions& options = {});

/// The pictures side by side, `columns` to a row, on a dark ground (all of the first's size).
Raster contactSheet(const std::vector<Raster>& pictures, int columns);

/// The pixel (x, y down) where a ground point lands in renderLevel's picture.
engine::Vec2 renderPixel(engine::Vec2 ground, const RenderOptions& options = {});

}  // namespace levels

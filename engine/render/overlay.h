#pragma once
// The overlay layer lives in the engine (engine/overlay.h) so that code below the renderer can add
// overlays; the renderer paints them under these names.
#include "engine/overlay.h"

namespace engine::render {
using engine::OverlayFn;
using engine::OverlayLayer;
using engine::OverlayPainter;
using engine::OverlayPointerFn;
}  // namespace engine::render

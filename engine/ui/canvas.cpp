/*
 * Fits the reference area into the screen, or the part of it clear of reserved areas, and maps
 * points both ways. Nothing is cached: each mapping calls fit() anew, so it follows the current
 * screen size.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::onCreate() { runtime().system<UiSystem>(); }

// Replacing non-positive sizes with 1 keeps the divisions in fit() finite.
Vec2 Canvas::reference() const {
  return {referenceResolution.x > 0 ? referenceResolution.x : 1.0f, referenceResolution.y > 0 ? referenceResolution.y : 1.0f};
}

Rect Canvas::rect() const {
  Vec2 r = reference();
  return {0, 0, r.x, r.y};
}

Rect Canvas::fitArea() const {
  const Vec2 screen = runtime().screenSize();
  if (!keepClearOf.empty())
    if (const auto* reserved = runtime().findSystem<ReservedAreas>()) return reserved->clearOf(keepClearOf, screen);
  return {0, 0, screen.x, screen.y};
}

// A 1080 by 1920 reference on a 1080 by 2400 screen gets scale min(1, 1.25) = 1 and offset (0,
// 240), half of the 480 left over.
Canvas::Fit Canvas::fit() const {
  const Rect area = fitArea();
  const Vec2 r = reference();
  const float s = std::min(area.width / r.x, area.height / r.y);
  return {s, area.position() + (area.size() - r * s) * 0.5f};
}

float Canvas::scale() const { return fit().scale; }

Vec2 Canvas::offset() const { return fit().offset; }

// With those numbers it starts at (0, -240) and is 2400 high.
Rect Canvas::backdrop() const {
  const Vec2 screen = runtime().screenSize();
  const Vec2 from = screenToCanvas({0, 0}), to = screenToCanvas(screen);
  return {from.x, from.y, to.x - from.x, to.y - from.y};
}

Vec2 Canvas::canvasToScreen(Vec2 p) const {
  const Fit f = fit();
  return f.offset + p * f.scale;
}

Vec2 Canvas::screenToCanvas(Vec2 p) const {
  const Fit f = fit();
  // A zero-sized screen has no meaningful mapping; keep the result finite.
  if (f.scale <= 0) return {0, 0};
  return (p - f.offset) / f.scale;
}

Rect Canvas::rectToScreen(const Rect& r) const {
  const Fit f = fit();
  return {f.offset.x + r.x * f.scale, f.offset.y + r.y * f.scale, r.width * f.scale, r.height * f.scale};
}

}  // namespace engine

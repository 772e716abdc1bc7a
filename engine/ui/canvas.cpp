#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::onCreate() { runtime().system<UiSystem>(); }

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

float Canvas::scale() const {
  const Rect area = fitArea();
  Vec2 r = reference();
  return std::min(area.width / r.x, area.height / r.y);
}

Vec2 Canvas::offset() const {
  const Rect area = fitArea();
  Vec2 r = reference();
  const float s = std::min(area.width / r.x, area.height / r.y);
  return area.position() + (area.size() - r * s) * 0.5f;
}

Rect Canvas::backdrop() const {
  const Vec2 screen = runtime().screenSize();
  const Vec2 from = screenToCanvas({0, 0}), to = screenToCanvas(screen);
  return {from.x, from.y, to.x - from.x, to.y - from.y};
}

Vec2 Canvas::canvasToScreen(Vec2 p) const { return offset() + p * scale(); }

Vec2 Canvas::screenToCanvas(Vec2 p) const {
  float s = scale();
  // A zero-sized screen has no meaningful mapping; keep the result finite.
  if (s <= 0) return {0, 0};
  return (p - offset()) / s;
}

Rect Canvas::rectToScreen(const Rect& r) const {
  float s = scale();
  Vec2 o = offset();
  return {o.x + r.x * s, o.y + r.y * s, r.width * s, r.height * s};
}

}  // namespace engine

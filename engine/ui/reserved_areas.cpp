/*
 * Finds named screen areas through provider callbacks and cuts the screen down to the band they
 * leave free. A ReservedArea registers such a callback on creation, which reads its rectangle
 * afresh at each query.
 */
#include "engine/ui/reserved_areas.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine {

std::optional<Rect> ReservedAreas::area(const std::string& name, Vec2 screen) const {
  auto it = providers_.find(name);
  if (it == providers_.end() || !it->second) return std::nullopt;
  return it->second(screen);
}

Rect ReservedAreas::clearOf(const std::vector<std::string>& names, Vec2 screen) const {
  float bottom = 0, top = screen.y;
  for (const std::string& name : names) {
    std::optional<Rect> r = area(name, screen);
    if (!r || r->width <= 0 || r->height <= 0) continue;
    // On a screen 1000 high, an area from y 0 to 100 raises bottom to 100 and one from 900 to 1000
    // lowers top to 900, leaving 800.
    if (r->center().y < screen.y * 0.5f)
      bottom = std::max(bottom, r->yMax());
    else
      top = std::min(top, r->yMin());
  }
  bottom = std::clamp(bottom, 0.0f, screen.y);
  top = std::max(top, bottom + std::min(1.0f, screen.y));
  return {0, bottom, screen.x, top - bottom};
}

}  // namespace engine

namespace engine {

void ReservedArea::onCreate() {
  if (areaName.empty()) return;
  // Captures a Ref instead of a plain this, so the lambda can check it before use.
  runtime().system<ReservedAreas>().set(areaName, [self = Ref<ReservedArea>(this)](Vec2) -> std::optional<Rect> {
    ReservedArea* a = self.get();
    if (!a || !a->activeAndEnabled()) return std::nullopt;
    auto* rect = a->object().get<RectTransform>();
    if (!rect) return std::nullopt;
    return rect->screenRect();
  });
}

void ReservedArea::onDestroy() {
  if (!areaName.empty()) runtime().system<ReservedAreas>().remove(areaName);
}

}  // namespace engine

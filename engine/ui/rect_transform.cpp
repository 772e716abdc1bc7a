/*
 * Lays out UI rectangles in canvas units from anchors, pivot and offsets. rect() and parentRect()
 * call each other up the hierarchy until a Canvas supplies its full area, and nothing is cached.
 */
#include "engine/ui/rect_transform.h"

#include "engine/ui/canvas.h"

namespace engine {

Rect RectTransform::rectIn(const Rect& p) const {
  // With a 100 by 200 parent at the origin, a full stretch with inset 10 and pivot 0.5 give size
  // 80 by 180, pivot point (50, 100) and corner (10, 10).
  Vec2 boxMin = p.position() + anchorMin * p.size();
  Vec2 boxSize = (anchorMax - anchorMin) * p.size();
  Vec2 size = boxSize + sizeDelta;
  Vec2 pivotPoint = boxMin + boxSize * pivot + anchoredPosition;
  Vec2 corner = pivotPoint - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

Rect RectTransform::parentRect() const {
  for (Object* o = object().parent(); o; o = o->parent()) {
    if (Canvas* c = o->get<Canvas>()) return c->rect();
    if (RectTransform* r = o->get<RectTransform>()) return r->rect();
  }
  return {};
}

Rect RectTransform::rect() const {
  if (Canvas* c = object().get<Canvas>()) return c->rect();
  return rectIn(parentRect());
}

Canvas* RectTransform::canvas() const { return object().getInParents<Canvas>(); }

Rect RectTransform::screenRect() const {
  Canvas* c = canvas();
  return c ? c->rectToScreen(rect()) : rect();
}

void RectTransform::setFixed(Vec2 anchor, Vec2 size, Vec2 position) {
  anchorMin = anchorMax = anchor;
  sizeDelta = size;
  anchoredPosition = position;
}

void RectTransform::setStretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-2 * inset, -2 * inset};
  anchoredPosition = {0, 0};
}

}  // namespace engine

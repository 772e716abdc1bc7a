/*
 * Turns a scroll position between 0 and 1 into a vertical offset of the content rectangle, and
 * pointer or wheel distances back into positions. Both drag and wheel input end in
 * setVerticalNormalizedPosition(), whose layout() moves the content and then brings the linked
 * scrollbar into line. Distances are divided by scrollRange(), so input is ignored while the
 * content fits the viewport.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

namespace engine {

RectTransform* ScrollView::viewportTransform() const {
  if (RectTransform* v = viewport.get()) return v;
  return object().get<RectTransform>();
}

Rect ScrollView::viewportRect() const {
  RectTransform* v = viewportTransform();
  return v ? v->rect() : Rect{};
}

float ScrollView::scrollRange() const {
  RectTransform* c = content.get();
  if (!c) return 0;
  return std::max(0.0f, c->rect().height - viewportRect().height);
}

void ScrollView::setVerticalNormalizedPosition(float p) {
  position_ = p;
  layout();
}

void ScrollView::layout() {
  RectTransform* c = content.get();
  Rect view = viewportRect();
  float contentHeight = 0;
  if (c) {
    Rect r = c->rect();
    contentHeight = r.height;
    float range = std::max(0.0f, r.height - view.height);
    // With y pointing up, a viewport top of 400, a range of 200 and position 0.25 put the
    // content's top at 550, 150 above the viewport.
    float wantedTop = view.yMax() + (1 - position_) * range;
    // Adding the difference works for whatever anchors and pivot the content has, and a repeated
    // call adds nothing once it is in place.
    c->anchoredPosition.y += wantedTop - r.yMax();
  }
  if (Scrollbar* bar = verticalScrollbar.get()) {
    bar->setSize(contentHeight > 0 ? view.height / contentHeight : 1);
    // position_ is already stored, so when the bar calls back it finds equal values and stops.
    if (bar->value() != verticalNormalizedPosition()) bar->setValue(verticalNormalizedPosition());
  }
}

void ScrollView::onActivate() {
  if (Scrollbar* bar = verticalScrollbar.get()) bar->linked_ = this;
  layout();
}

void ScrollView::onDeactivate() {
  dragging_ = false;
  // Another view may have linked the same bar since, and its link must stay.
  if (Scrollbar* bar = verticalScrollbar.get(); bar && bar->linked_ == this) bar->linked_.reset();
}

void ScrollView::beginDrag(Vec2 canvasPoint) {
  dragging_ = true;
  dragStartPointer_ = canvasPoint.y;
  dragStartOffset_ = (1 - position_) * scrollRange();
}

void ScrollView::dragTo(Vec2 canvasPoint) {
  if (!dragging_) return;
  float range = scrollRange();
  if (range <= 0) return;
  // Moving the pointer up pushes the content up, towards its bottom end (position 0).
  float offset = dragStartOffset_ + (canvasPoint.y - dragStartPointer_);
  setVerticalNormalizedPosition(1 - offset / range);
}

void ScrollView::scrollBy(float canvasUnits) {
  float range = scrollRange();
  if (range <= 0) return;
  setVerticalNormalizedPosition(std::clamp(position_ + canvasUnits / range, 0.0f, 1.0f));
}

}  // namespace engine

#include "engine/ui/scrollbar.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"

namespace engine {

void Scrollbar::setValue(float v) {
  value_ = v;
  layout();
  // The view sets this value back only when it differs, which ends the exchange.
  ScrollView* view = linked_.get();
  if (view && view->activeAndEnabled() && view->verticalNormalizedPosition() != value()) view->setVerticalNormalizedPosition(value());
}

void Scrollbar::setSize(float s) {
  size_ = s;
  layout();
}

void Scrollbar::layout() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  float start = value() * (1 - size());
  int axis = vertical ? 1 : 0;
  handle->anchorMin[axis] = start;
  handle->anchorMax[axis] = start + size();
}

}  // namespace engine

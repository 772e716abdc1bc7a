/*
 * Expresses the value as x anchors of the fill and handle, so both keep their relative place when
 * the parent is resized.
 */
#include "engine/ui/slider.h"

#include "engine/ui/rect_transform.h"

namespace engine {

void Slider::setValue(float v) {
  value_ = v;
  layout();
}

void Slider::layout() {
  if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = value_;
  if (RectTransform* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = value_;
}

}  // namespace engine

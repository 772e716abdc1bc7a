#include "engine/ui/ui.h"

#include "engine/harness.h"
#include "engine/registry.h"

namespace engine {

namespace {

// Fields of the Graphic base, registered on each concrete graphic type.
template <class T>
void addGraphicFields(TypeBuilder<T>& b) {
  b.template field<Color>("color", &Graphic::color).template field<bool>("raycastTarget", &Graphic::raycastTarget);
}

bool locateUiObject(Runtime&, Object& o, Vec2& out) {
  Canvas* canvas = o.getInParents<Canvas>();
  if (!canvas) return false;
  Rect r;
  if (RectTransform* rt = o.get<RectTransform>())
    r = rt->rect();
  else if (o.get<Canvas>())
    r = canvas->rect();
  else
    return false;
  out = canvas->canvasToScreen(r.center());
  return true;
}

}  // namespace

void registerUiTypes(TypeRegistry& r) {
  r.add<Canvas>("Canvas").field("referenceResolution", &Canvas::referenceResolution).field("sortOrder", &Canvas::sortOrder);
  r.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
  addGraphicFields(r.add<Image>("Image").field("sprite", &Image::sprite).field("cornerRadius", &Image::cornerRadius));
  addGraphicFields(r.add<Text>("Text")
                       .field("text", &Text::text_)
                       .field("fontSize", &Text::fontSize)
                       .field("alignment", &Text::alignment)
                       .field("bold", &Text::bold));
  r.add<Button>("Button").field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  r.add<Slider>("Slider")
      .field("value", &Slider::value_)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect);
  r.add<Scrollbar>("Scrollbar")
      .field("value", &Scrollbar::value_)
      .field("size", &Scrollbar::size_)
      .field("vertical", &Scrollbar::vertical)
      .field("handleRect", &Scrollbar::handleRect);
  r.add<ScrollView>("ScrollView")
      .field("content", &ScrollView::content)
      .field("viewport", &ScrollView::viewport)
      .field("vertical", &ScrollView::vertical)
      .field("verticalScrollbar", &ScrollView::verticalScrollbar)
      .field("verticalNormalizedPosition", &ScrollView::position_);
  r.add<Trigger2D>("Trigger2D");
  Harness::setLocator(locateUiObject);
}

}  // namespace engine

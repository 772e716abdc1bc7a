/*
 * Ties the UI types to the rest of the engine: it registers their editor fields by name, finds the
 * on-screen centre of a UI object and finds a button by the method bound to its click. The centre
 * lookup is also installed as the harness locator, so it has to report false for an object without
 * a canvas or rectangle instead of assuming one.
 */
#include "engine/ui/ui.h"

#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"

namespace engine {

namespace {

// Fields of the Graphic base, registered on each concrete graphic type.
template <class T>
void addGraphicFields(TypeBuilder<T>& b) {
  b.template field<Color>("color", &Graphic::color).template field<bool>("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace

bool uiScreenCentre(Object& o, Vec2& out) {
  Canvas* canvas = o.getInParents<Canvas>();
  if (!canvas) return false;
  Rect r;
  // A RectTransform wins over a Canvas on the same object. A rectangle at (100, 50) sized 200 by
  // 80 has its centre at (200, 90) in canvas units, which is then mapped to the screen.
  if (RectTransform* rt = o.get<RectTransform>())
    r = rt->rect();
  else if (o.get<Canvas>())
    r = canvas->rect();
  else
    return false;
  out = canvas->canvasToScreen(r.center());
  return true;
}

std::string buttonBoundTo(Runtime& rt, const std::string& method) {
  std::string path;
  rt.forEachActiveObject([&](Object& o) {
    auto* b = o.get<Button>();
    if (b && b->enabled() && b->interactable)
      for (const ButtonBinding& binding : b->onClick)
        if (binding.method == method) path = o.path();
    // Returning false ends the walk, so it goes on only while no path has been found.
    return path.empty();
  });
  return path;
}

void registerUiTypes(TypeRegistry& r) {
  r.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("sortOrder", &Canvas::sortOrder)
      .field("keepClearOf", &Canvas::keepClearOf);
  r.add<ReservedArea>("ReservedArea").field("areaName", &ReservedArea::areaName);
  r.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
  // The builder passes through addGraphicFields last, which adds color and raycastTarget to the
  // type's own fields.
  addGraphicFields(r.add<Image>("Image").field("sprite", &Image::sprite).field("cornerRadius", &Image::cornerRadius));
  // text_ is private and reached through the friend declaration in Text; the value_, size_ and
  // position_ fields below work the same way.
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
  Harness::setLocator([](Runtime&, Object& o, Vec2& out) { return uiScreenCentre(o, out); });
}

}  // namespace engine

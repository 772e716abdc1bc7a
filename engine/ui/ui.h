#pragma once
// The UI model: canvases, rectangle layout, images, text, buttons, sliders, scroll views and 2D
// triggers. Data only; the renderer draws it from UiSystem::drawList().
#include <string>

#include "engine/math.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/trigger2d.h"
#include "engine/ui/ui_system.h"

namespace engine {

class Object;
class Runtime;
class TypeRegistry;

/// The screen point (runtime screen pixels) at the centre of a UI object's rectangle, through its
/// Canvas; false for an object outside any canvas or without a rectangle.
bool uiScreenCentre(Object& object, Vec2& out);

/// The path of the first active, enabled, interactable button with a click binding to `method`;
/// empty when there is none.
std::string buttonBoundTo(Runtime& rt, const std::string& method);

/// Registers Canvas, RectTransform, Image, Text, Button, Slider, Scrollbar, ScrollView and
/// Trigger2D with their editor fields, and installs the harness locator, so Harness::click and
/// Harness::screenCentre find a UI object's screen centre through its RectTransform and Canvas.
void registerUiTypes(TypeRegistry& registry);

}  // namespace engine

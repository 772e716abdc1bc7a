#pragma once
// The UI model: canvases, rectangle layout, images, text, buttons, sliders, scroll views and 2D
// triggers. Data only; the renderer draws it from UiSystem::drawList().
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

class TypeRegistry;

/// Registers Canvas, RectTransform, Image, Text, Button, Slider, Scrollbar, ScrollView and
/// Trigger2D with their editor fields, and installs the harness locator, so Harness::click and
/// Harness::screenCentre find a UI object's screen centre through its RectTransform and Canvas.
void registerUiTypes(TypeRegistry& registry);

}  // namespace engine

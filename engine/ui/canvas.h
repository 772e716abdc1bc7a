#pragma once
// The root of a UI tree: a reference area in canvas units, fitted onto the screen.
//
// Fit rule: the whole reference area is shown, scaled uniformly by the smaller of
// screenWidth / referenceWidth and screenHeight / referenceHeight, and centred on the screen.
// The other axis gets equal empty strips on both sides (left/right on a screen wider than the
// reference, top/bottom on a taller one); they lie outside the canvas's rectangle, so
// screenToCanvas maps them to points below 0 or beyond the reference size.
//   screen = offset + canvas * scale
#include "engine/behaviour.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas : public Behaviour {
 public:
  /// Editor field "referenceResolution": the canvas size in canvas units (portrait by default).
  /// Non-positive components are treated as 1.
  Vec2 referenceResolution{1080, 1920};
  /// Editor field "sortOrder": canvases with a higher order are drawn and hit above lower ones;
  /// equal orders fall back to hierarchy order (later on top).
  int sortOrder = 0;

  /// Makes sure the UI system exists, so pointer handling runs in any scene with a canvas.
  void onCreate() override;

  /// The full reference area, {0, 0, reference width, reference height}: the rectangle every
  /// RectTransform under this canvas is laid out in.
  Rect rect() const;
  /// Screen pixels per canvas unit, for the current runtime screen size.
  float scale() const;
  /// Screen position of the canvas origin.
  Vec2 offset() const;
  Vec2 canvasToScreen(Vec2 canvasPoint) const;
  Vec2 screenToCanvas(Vec2 screenPoint) const;
  Rect rectToScreen(const Rect& canvasRect) const;

 private:
  Vec2 reference() const;
};

}  // namespace engine

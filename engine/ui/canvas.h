#pragma once
// The root of a UI tree: a reference area in canvas units, fitted onto the screen.
//
// Fit rule: the whole reference area is shown, scaled uniformly by the smaller of
// areaWidth / referenceWidth and areaHeight / referenceHeight, and centred in the area. The area
// is the screen, less the reserved areas the canvas keeps clear of (keepClearOf, see
// reserved_areas.h), so a canvas that keeps clear of a banner at the bottom sits above it, smaller
// where it must. The other axis gets equal empty strips on both sides (left/right on an area wider
// than the reference, top/bottom on a taller one); they lie outside the canvas's rectangle, so
// screenToCanvas maps them to points below 0 or beyond the reference size.
//   screen = offset + canvas * scale
//
// Nested canvases: a canvas on an object under another canvas lays out its own subtree by its own
// fit, as a root canvas does. Graphics on a canvas's own object are its backdrop and cover the
// whole screen (backdrop()), wherever the canvas itself sits.
#include <string>
#include <vector>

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
  /// Editor field "keepClearOf": names of reserved areas (ReservedAreas) the canvas is fitted
  /// clear of; empty: the whole screen.
  std::vector<std::string> keepClearOf;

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
  /// The screen rectangle the reference area is fitted into (screen pixels).
  Rect fitArea() const;
  /// The whole screen in canvas units: where the graphics on the canvas's own object are drawn.
  Rect backdrop() const;

 private:
  // Scale and origin together: each is derived from the fitted area, which asks every reserved
  // area's provider, so a mapping works it out once.
  struct Fit {
    float scale;
    Vec2 offset;
  };
  Fit fit() const;
  Vec2 reference() const;
};

}  // namespace engine

#pragma once
// The layout of a UI element: a rectangle placed inside its parent's rectangle by anchors.
//
// With the parent rectangle P, the anchors mark the box
//   A = [P.min + anchorMin * P.size, P.min + anchorMax * P.size]
// and the element's rectangle has
//   size  = A.size + sizeDelta
//   pivot point (at `pivot` within the rectangle) = A.min + A.size * pivot + anchoredPosition.
// Equal anchors give a fixed-size element positioned relative to one point of the parent;
// anchors 0..1 stretch it with the parent, sizeDelta then acting as a negative inset.
//
// The parent rectangle is the nearest ancestor's: a Canvas gives its full reference area, a
// RectTransform its own rectangle; objects with neither are passed through. An element outside
// any canvas is laid out in an empty rectangle at the origin. The engine Transform of a UI
// object plays no part in its layout.
#include "engine/behaviour.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

class RectTransform : public Behaviour {
 public:
  // Editor fields, JSON names as written.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  /// The rectangle in canvas units, laid out through the parents up to the canvas. An object that
  /// carries a Canvas itself gets the canvas's rectangle.
  Rect rect() const;
  /// The rectangle this element would have inside a given parent rectangle.
  Rect rectIn(const Rect& parent) const;
  /// The rectangle on screen; the canvas rectangle mapping applied to rect(). Null canvas: rect().
  Rect screenRect() const;
  /// The nearest Canvas at or above this object, or null.
  Canvas* canvas() const;

  /// Sets both anchors to one point of the parent, a fixed size and the offset from that point
  /// (pivot unchanged).
  void setFixed(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});
  /// Sets anchors 0..1 so the element fills its parent, inset by `inset` on every side (pivot
  /// unchanged).
  void setStretch(float inset = 0);

 private:
  Rect parentRect() const;
};

}  // namespace engine

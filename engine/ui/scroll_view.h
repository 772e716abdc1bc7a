#pragma once
// A vertically scrolling view: a content rectangle moved behind a viewport rectangle.
//
// verticalNormalizedPosition is 1 with the content's top at the viewport's top and 0 with its
// bottom at the viewport's bottom; content no taller than the viewport stays top-aligned. The
// view re-applies its position every late update, so content that grows or shrinks keeps it.
// Graphics under the content are clipped to the viewport, for drawing and for hit testing.
//
// A linked scrollbar (verticalScrollbar) shows the position and the visible fraction, and
// setting either the view's position or the scrollbar's value moves both.
//
// Pointer drag: a drag that starts on anything hit inside the view and moves beyond the drag
// threshold scrolls it, following the pointer one to one, clamped at the ends; a button pressed
// at the start of the drag is released without a click.
#include "engine/behaviour.h"
#include "engine/ui/rect.h"
#include "engine/ui/unit_value.h"

namespace engine {

class RectTransform;
class Scrollbar;
class TypeRegistry;

class ScrollView : public Behaviour {
 public:
  /// Editor field "content": the moving rectangle (required for scrolling).
  Ref<RectTransform> content;
  /// Editor field "viewport": the visible window; unset means this object's own RectTransform.
  Ref<RectTransform> viewport;
  /// Editor field "vertical": whether pointer drags scroll the view.
  bool vertical = true;
  /// Editor field "verticalScrollbar": optional linked scrollbar.
  Ref<Scrollbar> verticalScrollbar;

  /// Editor field "verticalNormalizedPosition": 0..1, 1 = top.
  float verticalNormalizedPosition() const { return position_; }
  /// Clamps, moves the content and updates the linked scrollbar, at once.
  void setVerticalNormalizedPosition(float p);

  /// The viewport rectangle in canvas units (empty when there is none).
  Rect viewportRect() const;
  /// How far the content can move: content height minus viewport height, at least 0.
  float scrollRange() const;

  // Pointer drag, in the canvas units of this view's canvas; the UI system calls these.
  void beginDrag(Vec2 canvasPoint);
  void dragTo(Vec2 canvasPoint);
  void endDrag() { dragging_ = false; }
  /// Moves the content by `canvasUnits` towards its top (negative: towards its bottom), clamped.
  void scrollBy(float canvasUnits);
  bool dragging() const { return dragging_; }

  void onActivate() override;
  void onDeactivate() override;
  void onLateUpdate() override { layout(); }

 private:
  friend void registerUiTypes(TypeRegistry&);
  void layout();
  RectTransform* viewportTransform() const;

  UnitValue position_{1};
  bool dragging_ = false;
  float dragStartPointer_ = 0;
  float dragStartOffset_ = 0;
};

}  // namespace engine

#pragma once
// A scroll position 0..1 with a handle whose length shows the visible part (size 0..1).
// Vertical scrollbars run bottom (0) to top (1), matching ScrollView's vertical position.
// A scrollbar linked to a ScrollView (see there) moves the view when its value is set.
#include "engine/behaviour.h"
#include "engine/ui/unit_value.h"

namespace engine {

class RectTransform;
class ScrollView;
class TypeRegistry;

class Scrollbar : public Behaviour {
 public:
  /// Editor field "vertical": along y (bottom to top) when true, along x (left to right) when false.
  bool vertical = true;
  /// Editor field "handleRect": optional; its anchors along the axis span
  /// [value * (1 - size), value * (1 - size) + size].
  Ref<RectTransform> handleRect;

  /// Editor field "value": within 0..1.
  float value() const { return value_; }
  /// Clamps, lays out the handle and, when linked, scrolls the linked view to the same position.
  void setValue(float v);
  /// Editor field "size": within 0..1.
  float size() const { return size_; }
  void setSize(float s);

  void onActivate() override { layout(); }

 private:
  friend void registerUiTypes(TypeRegistry&);
  friend class ScrollView;
  void layout();
  UnitValue value_;
  UnitValue size_{0.2f};
  Ref<ScrollView> linked_;
};

}  // namespace engine

#pragma once
// A horizontal 0..1 value shown as a fill growing from the left and a handle at the value.
// Driven from code (the pointer does not move it).
#include "engine/behaviour.h"
#include "engine/ui/unit_value.h"

namespace engine {

class RectTransform;
class TypeRegistry;

class Slider : public Behaviour {
 public:
  /// Editor field "fillRect": optional; its anchorMax.x follows the value.
  Ref<RectTransform> fillRect;
  /// Editor field "handleRect": optional; both its x anchors follow the value.
  Ref<RectTransform> handleRect;

  /// Editor field "value": always within 0..1.
  float value() const { return value_; }
  /// Clamps to 0..1 and lays out the fill and handle at once.
  void setValue(float v);

  void onActivate() override { layout(); }

 private:
  friend void registerUiTypes(TypeRegistry&);
  void layout();
  UnitValue value_;
};

}  // namespace engine

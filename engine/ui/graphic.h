#pragma once
// What a UI element draws; the base of Image and Text. Only active, enabled graphics on an
// object with a RectTransform under an enabled Canvas are drawn and hit tested.
#include "engine/behaviour.h"

namespace engine {

class Graphic : public Behaviour {
 public:
  /// Editor field "color": RGBA 0..1 ("#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in files).
  Color color{1, 1, 1, 1};
  /// Editor field "raycastTarget": whether pointer hit testing sees this graphic. A graphic that
  /// is hit blocks everything below it, whether or not it belongs to a button.
  bool raycastTarget = true;
};

}  // namespace engine

#pragma once
// A 2D trigger for UI objects: while active and enabled, its object's rectangle is checked
// against every other Trigger2D once per frame (late, after the late updates). When two begin to
// overlap (share an area; touching edges is not enough), every behaviour of both objects, enabled
// or not, gets onTrigger2DEnter with the other object, once per entry. Moving apart, or either
// trigger being switched off, ends the overlap, so the next overlap notifies again.
// Rectangles are compared on screen, which for two elements of one canvas is the same as in
// canvas units; an object without a RectTransform under a Canvas takes no part.
#include "engine/behaviour.h"

namespace engine {

class Trigger2D : public Behaviour {
 public:
  void onActivate() override;
  void onDeactivate() override;
};

}  // namespace engine

#pragma once
// The abstract model of one car's forward run: the poses it takes frame by frame, at the headless
// runtime's fixed step, when it is tapped while every other car stands parked. It follows the car
// controller's rules (move-towards at the drive speed, the per-frame turn towards the next
// waypoint, a waypoint counts as reached within 0.1) and the level builder's measures, so the
// poses match the real run to within float rounding.
#include <string>
#include <vector>

#include "lot/level_desc.h"
#include "lot/oriented_rect.h"

namespace lot {

/// The car's body box from above, parked at its spot.
OrientedRect parkedBody(const LevelCar& car);
/// The car's "CarFront" trigger from above, parked at its spot.
OrientedRect parkedFront(const LevelCar& car);
/// An exit gate's box from above.
OrientedRect gateRect(const LevelExit& exit);

struct CarSweep {
  /// The body, one entry per frame that moved it, from the spot to the frame the car is switched
  /// off after its exit (or to its path's end when it never leaves). Entry 0 is the spot.
  std::vector<OrientedRect> bodies;
  /// The car's own "CarFront" trigger at the same entries: two front triggers meeting also turn
  /// the moving car back.
  std::vector<OrientedRect> fronts;
  /// Per entry: the waypoint of the file's "path" the car was driving to (0 = path[0]).
  std::vector<int> legs;
  engine::Vec2 boundsMin{0, 0};
  engine::Vec2 boundsMax{0, 0};
  /// The exit gate whose contact ends first (-1: none), and the entries where the body first
  /// touches it and first leaves it again.
  int gate = -1;
  int gateEnter = -1;
  int gateLeave = -1;
  /// The entry where the body first touches the gate it is counted out by (-1: none).
  int gateTouch = -1;
  /// Frames from the tap to the exit being counted (the gate contact's end); 0 when it never leaves.
  int framesToExit = 0;

  bool leaves() const { return gate >= 0; }
};

/// Sweeps the car's forward run. Never fails: a path that never leaves yields leaves() false.
CarSweep sweepCar(const LevelCar& car, const std::vector<LevelExit>& exits);

/// The first entry, from the moment the car is counted out to the end of its run, whose body is
/// not wholly past the counting gate's outer face (the side its heading points to): a car counted
/// out there is still in the lot, and whatever it meets afterwards no longer turns it back. -1
/// when the car is out for good once counted, or never leaves.
int strayAfterExit(const CarSweep& sweep, const std::vector<LevelExit>& exits);

/// Whether the sweep's bodies (or, with `fronts`, its front triggers) meet `rect` grown by
/// `margin` at any entry after the spot. When they already meet it at the spot, only a later
/// fresh meeting counts (a contact that began while the car was parked is not new).
bool sweepMeets(const CarSweep& sweep, const OrientedRect& rect, float margin, bool fronts = false);

/// Whether the run turns the car back at a parked car: its body meets the parked body or front
/// trigger, or its own front trigger meets the parked front trigger.
bool runMeetsCar(const CarSweep& sweep, const OrientedRect& parkedBody, const OrientedRect& parkedFront, float margin);

}  // namespace lot

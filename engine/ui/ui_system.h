#pragma once
// The UI frame system (runtime.system<UiSystem>(), made by the first Canvas or Trigger2D):
// pointer handling for buttons and scroll views in the input step, 2D triggers in the late step,
// and the draw order the renderer and the hit test share.
//
// Draw and hit order: the active, enabled graphics of every enabled canvas, canvases with a
// lower sortOrder first; within one sortOrder in hierarchy order (depth first, parents before
// children, earlier siblings first; the current scene before the objects kept across loads).
// Later items are drawn over earlier ones and are hit first.
//
// Pointer handling, for each of the frame's pointer events in order:
//   Down  the hit object is the topmost raycast-target graphic under the pointer; the nearest
//         active, enabled Button at or above it is pressed if it is interactable (a
//         non-interactable one takes the press and does nothing). A ScrollView at or above it
//         becomes the drag candidate.
//   Move  with a drag candidate, once the pointer is more than kDragThreshold pixels from where
//         it went down, the view scrolls with it and the pressed button is released unclicked.
//   Up    (treated as a last move first) the pressed button is clicked if the hit test at the
//         release point leads to that same button.
//   Scroll the vertical ScrollView at or above the hit object moves kWheelStep canvas units
//         per notch, clamped at its ends (not while it is being dragged).
// A down and an up in one frame make one click. Pointer input is never consumed: game code reads
// the same events from Input, over UI or not.
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "engine/ui/rect.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class ScrollView;
class Trigger2D;

/// One graphic to draw, back to front.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  ///< its canvas: rectToScreen maps rect and clip to the screen
  Rect rect;                 ///< in canvas units
  std::optional<Rect> clip;  ///< in canvas units: the visible part is rect within clip (scroll views)
};

class UiSystem : public FrameSystem {
 public:
  /// Screen pixels a pointer must travel before a press turns into a scroll drag.
  static constexpr float kDragThreshold = 10;
  /// Canvas units a vertical scroll view moves for one notch of the mouse wheel.
  static constexpr float kWheelStep = 160;

  explicit UiSystem(Runtime& rt) : runtime_(rt) {}

  /// Every graphic to draw now, back to front (see the order above). The list is rebuilt by each
  /// call and valid until the next one.
  const std::vector<UiDrawItem>& drawList();
  /// The object of the topmost raycast-target graphic under a screen point (respecting clips),
  /// or null when the point is over no UI.
  Object* hitTest(Vec2 screen);

  void onInput(Runtime&) override;
  void onLate(Runtime&) override;

 private:
  friend class Trigger2D;
  struct PendingClip {
    Object* content;
    Rect viewport;
  };

  void addTrigger(Trigger2D& t);
  void removeTrigger(Trigger2D& t);
  void collect(Object& o, Canvas* canvas, const Rect& parentRect, std::optional<Rect> clip);
  void pointerDown(Vec2 screen);
  void pointerMove(Vec2 screen);
  void scrollAt(Vec2 screen, float notches);
  void pointerUp(Vec2 screen);
  /// Ends a press and a drag without a click.
  void pointerCancel();
  void cancelPress();
  void checkTriggers();

  Runtime& runtime_;
  std::vector<UiDrawItem> drawList_;
  std::vector<PendingClip> pendingClips_;

  Ref<Button> pressed_;
  Ref<ScrollView> dragView_;
  Vec2 downScreen_{0, 0};

  std::vector<Ref<Trigger2D>> triggers_;
  std::set<std::pair<uint64_t, uint64_t>> overlapping_;
};

}  // namespace engine

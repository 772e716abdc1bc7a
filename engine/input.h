#pragma once
// Pointer input: the primary pointer (mouse or finger) in screen pixels, origin bottom-left.
#include <functional>
#include <vector>

#include "engine/math.h"

namespace engine {

struct PointerEvent {
  /// Scroll: a turn of the mouse wheel at `position`, by `scroll` notches (positive: away from
  /// the user, which brings the top of a list into view). It moves neither press nor pointer.
  /// Cancel: the press ended without a release (the system took the touch for itself): nothing is
  /// clicked and a drag stops where it is.
  enum class Kind { Down, Up, Move, Scroll, Cancel } kind;
  Vec2 position;
  float scroll = 0;
};

class Input {
 public:
  /// Queued by the window backend or the test harness; applied at the start of the next frame.
  void queue(PointerEvent e) { queued_.push_back(e); }

  /// Applies the queued events for the coming frame. Events the filter takes are left out.
  void beginFrame();
  /// Something drawn over the game that takes the pointer (a modal overlay): it sees every event
  /// first and returns true for those it takes, which then reach neither the UI nor game code.
  void setFilter(std::function<bool(const PointerEvent&)> filter) { filter_ = std::move(filter); }

  /// The primary pointer went down in this frame.
  bool pointerDown() const { return down_; }
  /// The primary pointer went up in this frame.
  bool pointerUp() const { return up_; }
  bool pointerHeld() const { return held_; }
  Vec2 pointerPosition() const { return position_; }
  /// Where the pointer went down in this frame (valid while pointerDown()).
  Vec2 downPosition() const { return downPosition_; }
  /// This frame's events in order, for the UI.
  const std::vector<PointerEvent>& events() const { return frameEvents_; }

 private:
  std::vector<PointerEvent> queued_;
  std::function<bool(const PointerEvent&)> filter_;
  std::vector<PointerEvent> frameEvents_;
  bool down_ = false, up_ = false, held_ = false;
  Vec2 position_{0, 0};
  Vec2 downPosition_{0, 0};
};

}  // namespace engine

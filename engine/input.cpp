/*
 * Turns the events queued since the last frame into this frame's pointer state. Down and up last
 * one frame, while held and the position carry over until an event changes them.
 */
#include "engine/input.h"

namespace engine {

void Input::beginFrame() {
  down_ = up_ = false;
  frameEvents_.clear();
  // The queue is emptied before the filter runs, so an event queued from inside the filter waits
  // for the next frame.
  frameEvents_.swap(queued_);
  if (filter_) std::erase_if(frameEvents_, [this](const PointerEvent& e) { return filter_(e); });
  for (const PointerEvent& e : frameEvents_) {
    if (e.kind == PointerEvent::Kind::Scroll) continue;
    if (e.kind == PointerEvent::Kind::Cancel) {  // the pointer's place then says nothing
      held_ = false;
      continue;
    }
    position_ = e.position;
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        // With several presses in one frame the first one's place is kept, while position_ follows
        // the last event.
        if (!down_) downPosition_ = e.position;
        down_ = true;
        held_ = true;
        break;
      case PointerEvent::Kind::Up:
        up_ = true;
        held_ = false;
        break;
      case PointerEvent::Kind::Move:
      case PointerEvent::Kind::Scroll:
      case PointerEvent::Kind::Cancel:
        break;
    }
  }
}

}  // namespace engine

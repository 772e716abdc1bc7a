#pragma once
// The keyboard on the screen's buttons, for a player without a pointer (a page's Tab and Enter):
// Tab moves a focus through the active, enabled, interactable buttons in reading order (top to
// bottom, then left to right), Shift+Tab back; Enter or Space presses the focused one as a tap at
// its centre would, so hit testing and the button's own click decide what happens. An overlay
// draws a ring around the focused button. A focus whose button went (another screen) starts over.
#include <string>
#include <vector>

namespace engine {

class Runtime;

enum class FocusKey { Next, Previous, Press };

class KeyboardFocus {
 public:
  explicit KeyboardFocus(Runtime& rt);
  ~KeyboardFocus();
  KeyboardFocus(const KeyboardFocus&) = delete;
  KeyboardFocus& operator=(const KeyboardFocus&) = delete;

  /// Handles a key. Press queues a tap at the focused button for the next frame; false when
  /// there was nothing to press or to move to.
  bool key(FocusKey k);
  /// The focused button's path; empty while none is.
  const std::string& focused() const { return focused_; }
  /// The buttons Tab reaches on the screen now, in order.
  std::vector<std::string> reachable() const;
  /// The focus made last and still there (the window's), for the page's probe; null when none.
  static const KeyboardFocus* latest();

 private:
  Runtime& rt_;
  std::string focused_;
  int overlay_ = 0;
};

}  // namespace engine

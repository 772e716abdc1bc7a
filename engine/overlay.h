#pragma once
// Overlays: drawing above the UI (ad and consent sandboxes, debug read-outs).
//
// Free of graphics code, so game code and the SDK sandboxes can register overlays without linking
// the renderer: runtime.system<OverlayLayer>().add(fn). The window's renderer calls every overlay of
// the layer, then those added to the renderer itself, in the order they were added, each frame
// after the UI. Headless runs never call them.
//
// A modal overlay also takes the pointer: while its pointer handler says so, pointer events go to
// it alone (topmost modal first) and reach neither the UI nor game code.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine {

/// What an overlay can draw. Coordinates are the game screen's pixels, origin bottom-left (the
/// runtime's screenSize()); sizes of text are pixels.
class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  virtual Vec2 screenSize() const = 0;
  /// A filled rectangle with corners rounded by cornerRadius pixels.
  virtual void rect(const Rect& r, Color color, float cornerRadius = 0) = 0;
  /// Marked-up text (<size=N> runs, N in pixels) laid out and wrapped inside r.
  virtual void text(const Rect& r, const std::string& markup, float size, Color color, TextAlignment alignment = {},
                    bool bold = false) = 0;
  /// A project-made sprite by name (see sprite_atlas.h); an unknown name draws nothing.
  virtual void sprite(const Rect& r, const std::string& name, Color tint = Color(1, 1, 1, 1)) = 0;
};

using OverlayFn = std::function<void(OverlayPainter&)>;
/// Sees a pointer event (screen pixels, origin bottom-left) before the UI; returns true to take it.
using OverlayPointerFn = std::function<bool(const PointerEvent&)>;

/// The runtime's list of overlays.
class OverlayLayer final : public FrameSystem {
 public:
  explicit OverlayLayer(Runtime& rt) : runtime_(rt) {
    rt.input().setFilter([this](const PointerEvent& e) { return takePointer(e); });
  }
  ~OverlayLayer() override { runtime_.input().setFilter(nullptr); }

  /// Adds an overlay; returns an id for remove().
  int add(OverlayFn fn) {
    overlays_.emplace_back(++lastId_, std::move(fn));
    return lastId_;
  }
  /// Adds an overlay that may take the pointer (see above); returns an id for remove().
  int addModal(OverlayFn fn, OverlayPointerFn pointer) {
    int id = add(std::move(fn));
    pointers_.emplace_back(id, std::move(pointer));
    return id;
  }
  void remove(int id) {
    std::erase_if(overlays_, [id](const auto& e) { return e.first == id; });
    std::erase_if(pointers_, [id](const auto& e) { return e.first == id; });
  }
  size_t size() const { return overlays_.size(); }
  void paint(OverlayPainter& p) const {
    // A copy: an overlay may add or remove overlays while painting.
    auto list = overlays_;
    for (auto& [id, fn] : list) fn(p);
  }

 private:
  bool takePointer(const PointerEvent& e) {
    auto list = pointers_;  // a handler may add or remove overlays
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->second(e)) return true;
    return false;
  }

  Runtime& runtime_;
  std::vector<std::pair<int, OverlayFn>> overlays_;
  std::vector<std::pair<int, OverlayPointerFn>> pointers_;
  int lastId_ = 0;
};

}  // namespace engine

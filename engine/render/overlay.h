#pragma once
// Overlays: drawing above the UI (ad and consent sandboxes, debug read-outs).
//
// Header only and free of graphics code, so game code can register overlays without linking the
// renderer: runtime.system<OverlayLayer>().add(fn). The window's renderer calls every overlay of
// the layer, then those added to the renderer itself, in the order they were added, each frame
// after the UI. Headless runs never call them.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine::render {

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

/// The runtime's list of overlays.
class OverlayLayer final : public FrameSystem {
 public:
  explicit OverlayLayer(Runtime&) {}

  /// Adds an overlay; returns an id for remove().
  int add(OverlayFn fn) {
    overlays_.emplace_back(++lastId_, std::move(fn));
    return lastId_;
  }
  void remove(int id) { std::erase_if(overlays_, [id](const auto& e) { return e.first == id; }); }
  size_t size() const { return overlays_.size(); }
  void paint(OverlayPainter& p) const {
    // A copy: an overlay may add or remove overlays while painting.
    auto list = overlays_;
    for (auto& [id, fn] : list) fn(p);
  }

 private:
  std::vector<std::pair<int, OverlayFn>> overlays_;
  int lastId_ = 0;
};

}  // namespace engine::render

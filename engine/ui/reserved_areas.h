#pragma once
// Parts of the screen that something drawn over the UI keeps for itself (an ad network's banner
// views), by name: runtime.system<ReservedAreas>(). A provider says, for a screen size, where its
// area is, or nothing while it keeps none. A Canvas lists the names it keeps clear of
// (Canvas::keepClearOf) and is fitted into what the screen leaves free of them; other code (a
// camera framing the scene between the UI and an ad) can read the same areas.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/ui/rect.h"

namespace engine {

class ReservedAreas final : public FrameSystem {
 public:
  /// Where the area is on a screen of `screen` pixels (origin bottom-left); nothing while none is
  /// kept. Called on the main thread, whenever a layout needs it.
  using Provider = std::function<std::optional<Rect>(Vec2 screen)>;

  explicit ReservedAreas(Runtime&) {}

  /// Sets (or replaces) the provider of `name`.
  void set(const std::string& name, Provider provider) { providers_[name] = std::move(provider); }
  void remove(const std::string& name) { providers_.erase(name); }

  /// The area `name` keeps on a screen of `screen` pixels; nothing when none is kept.
  [[nodiscard]] std::optional<Rect> area(const std::string& name, Vec2 screen) const;

  /// What the screen leaves free of the named areas: the full screen less the band each one takes
  /// from the edge it lies nearer to (bottom or top, the width of the screen), never less than one
  /// pixel high. Unknown names and areas not kept take nothing.
  [[nodiscard]] Rect clearOf(const std::vector<std::string>& names, Vec2 screen) const;

 private:
  std::map<std::string, Provider> providers_;
};

}  // namespace engine

namespace engine {

/// A UI element that keeps its own rectangle clear of other canvases: while it is active, its
/// screen rectangle is the reserved area `areaName` (a heads-up bar that panels of another canvas
/// fit below, say). Editor field "areaName".
class ReservedArea : public Behaviour {
 public:
  std::string areaName;
  void onCreate() override;
  void onDestroy() override;
};

}  // namespace engine

#pragma once
// The window's pacing: real time turned into whole fixed 1/60 s simulation steps, and the view
// shake that shows a vibration. Pure arithmetic, so the window's behaviour can be checked in
// simulated time.
#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "engine/render/frame_change.h"
#include "engine/runtime.h"

namespace engine::render {

/// Accumulates real time and hands out fixed steps, so a windowed run steps the simulation
/// exactly as the headless runtime does.
class FixedStepClock {
 public:
  /// Longest real gap counted at once (a stall, a dragged window): longer gaps are cut to it, so
  /// the game slows down instead of running many steps in one frame.
  static constexpr double kMaxGap = 0.25;

  /// Adds realSeconds and returns how many steps of Runtime::kFixedDelta to run now.
  int advance(double realSeconds) {
    accumulated_ += std::clamp(realSeconds, 0.0, kMaxGap);
    int steps = static_cast<int>(accumulated_ / Runtime::kFixedDelta + Runtime::kFrameSlack);
    accumulated_ -= steps * static_cast<double>(Runtime::kFixedDelta);
    if (accumulated_ < 0) accumulated_ = 0;
    return steps;
  }
  /// Time carried over to the next frame, below one step.
  double leftover() const { return accumulated_; }

 private:
  double accumulated_ = 0;
};

/// Which frames are drawn: one whenever something on screen changed, but for ambient motion alone
/// (decoration that never stops) at most one per kAmbientInterval of game time. With any other
/// change the ambient motion is drawn along, so what is on screen is never left behind by it.
class DrawPacer {
 public:
  static constexpr double kAmbientInterval = 1.0 / 30.0;  ///< game seconds

  /// Whether to draw the frame prepared at gameTime (unscaled seconds), given its change and
  /// `forced` (a resize, shown again, nothing drawn yet); `area` gets what to draw when not whole.
  bool due(const FrameChange& change, double gameTime, bool forced, PixelArea& area) {
    area = change.changed;
    if (!area.empty() || gameTime - lastDrawnAt_ + Runtime::kFrameSlack >= kAmbientInterval) area.add(change.ambient);
    if (!forced && !change.whole && area.empty()) return false;
    lastDrawnAt_ = gameTime;
    return true;
  }

 private:
  double lastDrawnAt_ = -1e9;
};

/// A short decaying shake of the view, started by each vibration.
class ViewShake {
 public:
  static constexpr double kDuration = 0.3;  ///< seconds

  void start(double now) { startedAt_ = now; }
  /// Offset of the view in pixels at `now` for a screen `height` pixels tall; 0 when still.
  Vec2 offset(double now, float height) const {
    double t = now - startedAt_;
    if (startedAt_ < 0 || t < 0 || t >= kDuration) return Vec2(0);
    float fade = static_cast<float>(1.0 - t / kDuration);
    float amplitude = height * 0.012f * fade * fade;
    float phase = static_cast<float>(t) * 70.0f;
    return Vec2(std::sin(phase) * amplitude, std::cos(phase * 1.3f) * amplitude * 0.5f);
  }

 private:
  double startedAt_ = -1;
};

}  // namespace engine::render

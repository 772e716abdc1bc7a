#pragma once
// How the level scene's top-down camera frames a lot: the lot's ground fills the screen's width,
// or the height left between the heads-up display at the top and the banner strip at the bottom,
// whichever it meets first, centred in that band. A small lot so comes closer, and every car is as
// large on screen as its lot allows.
#include "engine/math.h"

struct LotView {
  /// Share of the screen's height kept for the heads-up display at the top.
  float hudShare = 0.14f;
  /// World units kept round the ground.
  float margin = 0.3f;
  /// The camera's vertical field of view, degrees.
  float fieldOfView = 60.0f;
};

/// Where a camera looking straight down (screen up = +z) stands so the ground lo..hi ([x, z])
/// fills a screen of `screen` pixels as described above, with `strip` pixels at the bottom and
/// `above` pixels over the heads-up display at the top kept by something drawn over the game (an
/// ad's banner).
engine::Vec3 frameLot(engine::Vec2 lo, engine::Vec2 hi, engine::Vec2 screen, const LotView& view, float strip, float above = 0);

/// The anchored banner's strip on a phone screen of `screen` pixels: 50 of the 360 units its
/// shorter side is.
float phoneBannerStrip(engine::Vec2 screen);

/// Screen pixels per world unit at height `y` seen from a camera looking straight down from
/// `cameraHeight`, on a screen `screenHeight` pixels tall.
float pixelsPerUnit(float cameraHeight, float y, float screenHeight, float fieldOfView);

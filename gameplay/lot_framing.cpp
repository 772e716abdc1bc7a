#include "gameplay/lot_framing.h"

#include <algorithm>
#include <cmath>

engine::Vec3 frameLot(engine::Vec2 lo, engine::Vec2 hi, engine::Vec2 screen, const LotView& view, float strip, float above) {
  const float aspect = screen.x / std::max(screen.y, 1.0f);
  const float halfTan = std::tan(glm::radians(view.fieldOfView) / 2);
  // Shares of the height.
  const float top = view.hudShare + above / std::max(screen.y, 1.0f), bottom = strip / std::max(screen.y, 1.0f);
  const float band = std::max(1.0f - top - bottom, 0.1f);
  const engine::Vec2 size = hi - lo + engine::Vec2(2 * view.margin);
  // Visible at the ground from height h: 2 h halfTan tall, that times aspect wide.
  const float height = std::max(size.x / (2 * halfTan * aspect), size.y / (2 * halfTan * band));
  const engine::Vec2 centre = (lo + hi) * 0.5f;
  // The band's middle lies (bottom - top) of the half-height above the screen's.
  return {centre.x, height, centre.y - (bottom - top) * height * halfTan};
}

float phoneBannerStrip(engine::Vec2 screen) { return 50.0f * std::min(screen.x, screen.y) / 360.0f; }

float pixelsPerUnit(float cameraHeight, float y, float screenHeight, float fieldOfView) {
  return screenHeight / (2 * (cameraHeight - y) * std::tan(glm::radians(fieldOfView) / 2));
}

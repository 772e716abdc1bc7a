#include "gameplay/lot_camera.h"

#include <algorithm>

#include "engine/physics/camera.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"
#include "gameplay/level_content.h"
#include "gameplay/level_file.h"

namespace {

// The ad manager's name for the banner strip (ads/ad_screen_areas.h).
constexpr const char* kBannerArea = "banner";

}  // namespace

void LotCamera::onLateUpdate() {
  if (!content_) {
    LevelContent* content = runtime().findObjectOfType<LevelContent>();
    if (!content || !content->level()) return;
    content_ = content;
    lotGroundBounds(*content->level(), lo_, hi_);
    haveBounds_ = true;
  }
  if (!haveBounds_) return;
  LotView view;
  view.hudShare = hudShare;
  view.margin = margin;
  if (const engine::Camera* camera = object().get<engine::Camera>()) view.fieldOfView = camera->fieldOfView;
  const engine::Vec2 screen = runtime().screenSize();
  // The bottom strip is the banner's, and at least that high without one: the tutorial's card
  // sits there.
  float strip = phoneBannerStrip(screen), above = 0;
  if (const auto* reserved = runtime().findSystem<engine::ReservedAreas>()) {
    const engine::Rect free = reserved->clearOf({kBannerArea}, screen);
    strip = std::max(strip, free.yMin());
    above = screen.y - free.yMax();
  }
  // Moved only when the frame changes (a new lot, a resized screen, the strip): an unchanged
  // camera leaves the picture as it was.
  const engine::Vec3 at = frameLot(lo_, hi_, screen, view, strip, above);
  if (glm::distance(at, object().transform().position()) > 1e-4f) object().transform().setPosition(at);
}

void registerLotCamera(engine::TypeRegistry& registry) {
  registry.add<LotCamera>("LotCamera").field("hudShare", &LotCamera::hudShare).field("margin", &LotCamera::margin);
}

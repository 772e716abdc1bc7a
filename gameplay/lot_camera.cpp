#include "gameplay/lot_camera.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/camera.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/reserved_areas.h"
#include "gameplay/level_content.h"
#include "gameplay/level_file.h"

namespace {

// The bottom areas kept clear of the lot: the ad manager's banner strip (ads/ad_screen_areas.h)
// and, on the tutorial's level, its hints' card (ui/tutorial_card_area.h).
const std::vector<std::string> kKeptClear{"banner", "tutorialCard"};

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
  // The bottom strip is the banner's (or the tutorial card's over it), and at least a banner's
  // height without one.
  float strip = phoneBannerStrip(screen), above = 0;
  if (const auto* reserved = runtime().findSystem<engine::ReservedAreas>()) {
    const engine::Rect free = reserved->clearOf(kKeptClear, screen);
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

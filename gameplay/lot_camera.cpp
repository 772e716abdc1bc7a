#include "gameplay/lot_camera.h"

#include "engine/physics/camera.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "gameplay/level_content.h"
#include "gameplay/level_file.h"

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
  view.stripShare = stripShare;
  view.margin = margin;
  if (const engine::Camera* camera = object().get<engine::Camera>()) view.fieldOfView = camera->fieldOfView;
  object().transform().setPosition(frameLot(lo_, hi_, runtime().screenSize(), view));
}

void registerLotCamera(engine::TypeRegistry& registry) {
  registry.add<LotCamera>("LotCamera")
      .field("hudShare", &LotCamera::hudShare)
      .field("stripShare", &LotCamera::stripShare)
      .field("margin", &LotCamera::margin);
}

#pragma once
// `LotCamera`: keeps its object's camera framed on the lot of the level being played (see
// gameplay/lot_framing.h), looking straight down, between the heads-up display and the banner
// strip the ads keep (the reserved area "banner", engine/ui/reserved_areas.h; a strip as high as
// the anchored banner where none is kept), and above the tutorial's card where one is kept
// ("tutorialCard"). It follows the screen's size
// and the reserved area, so a resized window, a turned phone or a taller banner frame it again.
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "gameplay/lot_framing.h"

namespace engine {
class TypeRegistry;
}
class LevelContent;

class LotCamera : public engine::Behaviour {
 public:
  float hudShare = LotView{}.hudShare;
  float margin = LotView{}.margin;

  void onLateUpdate() override;

 private:
  engine::Ref<LevelContent> content_;
  bool haveBounds_ = false;
  engine::Vec2 lo_{0, 0}, hi_{0, 0};
};

/// Registers "LotCamera" with its fields hudShare and margin.
void registerLotCamera(engine::TypeRegistry& registry);

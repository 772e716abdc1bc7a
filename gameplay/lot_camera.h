#pragma once
// `LotCamera`: keeps its object's camera framed on the lot of the level being played (see
// gameplay/lot_framing.h), looking straight down. It follows the screen's size, so a resized
// window or a turned phone frames the lot again.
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
  float stripShare = LotView{}.stripShare;
  float margin = LotView{}.margin;

  void onLateUpdate() override;

 private:
  engine::Ref<LevelContent> content_;
  bool haveBounds_ = false;
  engine::Vec2 lo_{0, 0}, hi_{0, 0};
};

/// Registers "LotCamera" with its fields hudShare, stripShare and margin.
void registerLotCamera(engine::TypeRegistry& registry);

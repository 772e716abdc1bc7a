// The level scene frames each lot on a 390 x 693 phone screen (a 390 CSS px page at the game's
// 9:16): the ground fills the width, or the height between the heads-up display and the bottom
// strip, and stays inside that band; a small lot comes close enough that its cars are at least
// 44 px wide, and a dense one no smaller than the fixed camera used to show every lot.
#include <algorithm>

#include "engine/physics/camera.h"
#include "gameplay/level_content.h"
#include "gameplay/level_file.h"
#include "gameplay/lot_framing.h"
#include "level_screen_fixture.h"

namespace uitest {
namespace {

struct Framed {
  const char* name;
  int levelIndex;
  float narrowestCar;  // px at least
};

class LotFraming : public LevelScreen, public ::testing::WithParamInterface<Framed> {};

// The screen rectangle (min x, min y, max x, max y) of a world rectangle [x, z] at height y.
engine::Vec4 onScreen(const engine::Camera& camera, engine::Vec2 screen, engine::Vec2 lo, engine::Vec2 hi, float y) {
  engine::Vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
  for (engine::Vec2 c : {lo, hi, engine::Vec2(lo.x, hi.y), engine::Vec2(hi.x, lo.y)}) {
    const engine::Vec3 p = camera.worldToScreenPoint({c.x, y, c.y}, screen);
    r = {std::min(r.x, p.x), std::min(r.y, p.y), std::max(r.z, p.x), std::max(r.w, p.y)};
  }
  return r;
}

TEST_P(LotFraming, TheLotFillsTheBandBetweenTheHudAndTheStrip) {
  const engine::Vec2 screen(390, 390 * 16 / 9.0f);
  h->runtime().setScreenSize(screen);
  startLevel(GetParam().levelIndex);
  const engine::Camera* camera = engine::Camera::main(h->runtime());
  ASSERT_NE(camera, nullptr);
  const LevelDesc* level = h->runtime().findObjectOfType<LevelContent>()->level();
  ASSERT_NE(level, nullptr);

  engine::Vec2 lo, hi;
  lotGroundBounds(*level, lo, hi);
  const engine::Vec4 ground = onScreen(*camera, screen, lo, hi, 0);
  const LotView view;
  const float bandBottom = view.stripShare * screen.x, bandTop = screen.y * (1 - view.hudShare);
  EXPECT_GE(ground.x, -0.5f);
  EXPECT_LE(ground.z, screen.x + 0.5f);
  EXPECT_GE(ground.y, bandBottom - 0.5f);
  EXPECT_LE(ground.w, bandTop + 0.5f);
  // It meets the screen's sides, or the band's top and bottom: no room is left on both.
  const float margin = 2 * view.margin * (ground.z - ground.x) / (hi.x - lo.x);
  const bool fillsWidth = ground.z - ground.x >= screen.x - margin - 1;
  const bool fillsBand = ground.w - ground.y >= bandTop - bandBottom - margin - 1;
  EXPECT_TRUE(fillsWidth || fillsBand) << "ground " << ground.x << ".." << ground.z << " x " << ground.y << ".." << ground.w;

  // Every car's roof, where a tap's ray meets it first.
  float narrowest = 1e9f;
  for (const LevelCar& parked : level->cars) {
    const engine::Vec3 c = car(GetParam().levelIndex, parked.id).transform().position();
    const float half = 0.5f * std::min(parked.size.x, parked.size.y);
    const engine::Vec4 roof = onScreen(*camera, screen, {c.x - half, c.z - half}, {c.x + half, c.z + half}, LevelMeasures::kCarHeight);
    narrowest = std::min({narrowest, roof.z - roof.x, roof.w - roof.y});
  }
  EXPECT_GE(narrowest, GetParam().narrowestCar);
}

INSTANTIATE_TEST_SUITE_P(Levels, LotFraming,
                         ::testing::Values(Framed{"first", 0, 44}, Framed{"small", 2, 44}, Framed{"dense", 39, 29}), ByName{});

}  // namespace
}  // namespace uitest

// The level scene frames each lot on a 390 x 693 phone screen (a 390 CSS px page at the game's
// 9:16): the ground fills the width, or the height between the heads-up display and the banner
// strip the ads keep, and stays inside that band; a small lot comes close enough that its cars are
// at least 44 px wide, and a dense one no smaller than the fixed camera used to show every lot.
// A taller banner strip moves the lot up; without one the lot keeps a strip as high.
#include <algorithm>

#include "engine/physics/camera.h"
#include "engine/ui/reserved_areas.h"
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
  // The banner strip as the ad manager keeps it: a phone's anchored banner, or taller.
  float bannerHeight = phoneBannerStrip(screen);
  auto strip = [&](engine::Vec2 on) { return std::max(bannerHeight, phoneBannerStrip(on)); };
  h->runtime().system<engine::ReservedAreas>().set("banner", [&](engine::Vec2 on) -> std::optional<engine::Rect> {
    if (bannerHeight <= 0) return std::nullopt;
    return engine::Rect{0, 0, on.x, bannerHeight};
  });
  startLevel(GetParam().levelIndex);
  const engine::Camera* camera = engine::Camera::main(h->runtime());
  ASSERT_NE(camera, nullptr);
  const LevelDesc* level = h->runtime().findObjectOfType<LevelContent>()->level();
  ASSERT_NE(level, nullptr);

  engine::Vec2 lo, hi;
  lotGroundBounds(*level, lo, hi);
  const LotView view;
  auto expectFramed = [&](engine::Vec2 on) {
    const engine::Vec4 ground = onScreen(*camera, on, lo, hi, 0);
    // Above the banner strip, and on the tutorial's level above its card too.
    const auto& areas = h->runtime().system<engine::ReservedAreas>();
    const float bandBottom = std::max(strip(on), areas.clearOf({"banner", "tutorialCard"}, on).yMin()), bandTop = on.y * (1 - view.hudShare);
    EXPECT_GE(ground.x, -0.5f);
    EXPECT_LE(ground.z, on.x + 0.5f);
    EXPECT_GE(ground.y, bandBottom - 0.5f);
    EXPECT_LE(ground.w, bandTop + 0.5f);
    // It meets the screen's sides, or the band's top and bottom: no room is left on both.
    const float margin = 2 * view.margin * (ground.z - ground.x) / (hi.x - lo.x);
    const bool fillsWidth = ground.z - ground.x >= on.x - margin - 1;
    const bool fillsBand = ground.w - ground.y >= bandTop - bandBottom - margin - 1;
    EXPECT_TRUE(fillsWidth || fillsBand) << "ground " << ground.x << ".." << ground.z << " x " << ground.y << ".." << ground.w;
  };
  expectFramed(screen);
  // A window made wider and shorter frames it again.
  h->runtime().setScreenSize({800, 600});
  h->stepFrames(1);
  expectFramed({800, 600});
  h->runtime().setScreenSize(screen);
  h->stepFrames(1);
  // A taller strip (a larger banner) frames it again above; ads switched off keep the phone's.
  bannerHeight = 130;
  h->stepFrames(1);
  expectFramed(screen);
  bannerHeight = 0;
  h->stepFrames(1);
  expectFramed(screen);
  bannerHeight = phoneBannerStrip(screen);
  h->stepFrames(1);

  // Every car's roof, where a tap's ray meets it first.
  float narrowest = 1e9f;
  for (const LevelCar& parked : level->cars) {
    const engine::Vec3 c = car(GetParam().levelIndex, parked.id).transform().position();
    const float half = 0.5f * std::min(parked.size.x, parked.size.y);
    const engine::Vec4 roof = onScreen(*camera, screen, {c.x - half, c.z - half}, {c.x + half, c.z + half}, LevelMeasures::kCarHeight);
    narrowest = std::min({narrowest, roof.z - roof.x, roof.w - roof.y});
  }
  EXPECT_GE(narrowest, GetParam().narrowestCar);
  // The tutorial's card, kept on its level, hides no car.
  if (const auto card = h->runtime().system<engine::ReservedAreas>().area("tutorialCard", screen)) {
    EXPECT_EQ(GetParam().levelIndex, 0);
    for (const LevelCar& parked : level->cars) {
      const engine::Vec3 c = car(GetParam().levelIndex, parked.id).transform().position();
      const engine::Vec4 body = onScreen(*camera, screen, {c.x - 1.1f, c.z - 1.1f}, {c.x + 1.1f, c.z + 1.1f}, 0);
      EXPECT_GE(body.y, card->yMax()) << parked.id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LotFraming,
                         ::testing::Values(Framed{"first", 0, 44}, Framed{"small", 2, 44}, Framed{"dense", 39, 29}), ByName{});

}  // namespace
}  // namespace uitest

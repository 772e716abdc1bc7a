// Drawing only what changed: a frame drawn from its changes over the last one is the frame a full
// draw gives, on the game's own screens; a screen at rest asks for nothing, ambient motion alone
// (of half a pixel or more) is told apart; and the pacing draws ambient motion alone at most 30
// times a second.
#include <gtest/gtest.h>

#include "app/lib/startup.h"
#include "engine/harness.h"
#include "engine/physics/camera.h"
#include "engine/prefs.h"
#include "gameplay/car_controller.h"
#include "engine/render/frame_clock.h"
#include "state/constantss.h"
#include "tests/render/gl_fixture.h"

namespace {

using engine::render::FrameChange;
using engine::render::PixelBox;

class FrameChangeTest : public render_test::GlTest {};

struct Screen {
  const char* name;
  const char* scene;  // scene file, or null for a level
  int level;          // level number for a level
  const char* click;  // a button clicked after a second, or null
  bool tapCar;        // taps the first car after a second (it drives)
  engine::render::ShadowQuality shadows = engine::render::ShadowQuality::Full;
};

// Counts of what the changes asked for over a run.
struct Asked {
  int whole = 0, changed = 0, ambientOnly = 0, nothing = 0;
};

TEST_F(FrameChangeTest, DrawingOnlyTheChangesGivesTheFullDrawOnEveryScreen) {
  const Screen screens[] = {
      {"menu", "scenes/menu.json", 0, nullptr, false},
      {"level selection", "scenes/menu.json", 0, "Canvas/MainPanel/LevelsButton", false},
      {"level at rest", nullptr, 5, nullptr, false},
      {"a car driving", nullptr, 1, nullptr, true},
      {"a car driving, cheap shadows", nullptr, 1, nullptr, true, engine::render::ShadowQuality::Cheap},
      {"paused", nullptr, 5, "Canvas/Hud/PauseButton", false},
  };
  app::registerAllTypes();
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    engine::Harness h(app::gameRuntimeOptions());
    h.prefs().setInt(Constantss::kTutorial, 1);
    constexpr int kW = 270, kH = 480;
    h.runtime().setScreenSize({kW, kH});
    if (s.scene)
      h.loadSceneFile(s.scene);
    else
      app::openLevelNow(h.runtime(), s.level);
    h.stepFrames(2);
    engine::render::Renderer mine(s.shadows), full(s.shadows);
    engine::render::FrameTarget fullTarget(0), target(0);
    Asked asked;
    for (int frame = 0; frame < 150; ++frame) {
      if (frame == 60 && s.click) {
        EXPECT_TRUE(h.click(s.click)) << s.click;
      }
      if (frame == 60 && s.tapCar) {
        // The first car, tapped where the camera shows it.
        auto cars = h.runtime().findObjectsOfType<CarController>();
        ASSERT_FALSE(cars.empty());
        engine::Vec3 p = engine::Camera::main(h.runtime())->worldToScreenPoint(cars.front()->transform().position(), {kW, kH});
        h.tap({p.x, p.y});
      }
      h.stepFrames(1);
      const FrameChange change = mine.prepare(h.runtime(), kW, kH);
      PixelBox area = change.changed;
      area.add(change.ambient);
      target.bind(kW, kH);
      const bool drew = change.whole || !area.empty();
      if (change.whole)
        mine.draw();
      else if (!area.empty())
        mine.draw(area);
      target.resolve();
      if (frame >= 90) {  // settled after the click
        ++(change.whole ? asked.whole : !change.changed.empty() ? asked.changed : !change.ambient.empty() ? asked.ambientOnly : asked.nothing);
      }
      fullTarget.bind(kW, kH);
      full.render(h.runtime(), kW, kH);
      fullTarget.resolve();
      // A frame drawn from its changes is the full draw to the bit (every third one read back). A
      // frame not drawn keeps the last one: only ambient motion of less than half a pixel waits.
      if (drew && frame % 3 == 0) {
        const bool same = target.readPixels() == fullTarget.readPixels();
        ASSERT_TRUE(same) << "frame " << frame;
      }
    }
    const std::string name = s.name;
    if (name == "menu") {
      // The road cars drive round forever; nothing else moves.
      EXPECT_EQ(asked.whole + asked.changed, 0);
      EXPECT_EQ(asked.ambientOnly, 60);
    } else if (name == "level at rest") {
      // The parked cars' idle bob is ambient motion, and most of the time less than a pixel's.
      EXPECT_EQ(asked.whole + asked.changed, 0);
      EXPECT_LT(asked.ambientOnly, 30);
    } else if (name.starts_with("a car driving")) {
      EXPECT_GT(asked.whole, 0);
    } else if (name == "paused") {
      EXPECT_EQ(asked.nothing, 60);
    }
  }
}

TEST(DrawPacerTest, AmbientMotionAloneIsDrawnThirtyTimesASecondAndOtherChangesEveryStep) {
  const PixelBox box{10, 10, 20, 20};
  struct Case {
    const char* what;
    FrameChange change;
    int drawnInASecond;
  } cases[] = {
      {"nothing", FrameChange{}, 0},
      {"ambient motion", FrameChange{false, {}, box}, 30},
      {"a text", FrameChange{false, box, {}}, 60},
      {"the scene", FrameChange{true, {}, {}}, 60},
      {"both", FrameChange{false, box, box}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::render::DrawPacer pacer;
    int drawn = 0;
    PixelBox area;
    ASSERT_TRUE(pacer.due(FrameChange{}, 0, true, area));  // the first frame is forced
    for (int step = 1; step <= 60; ++step) {
      if (!pacer.due(c.change, step * engine::Runtime::kFixedDelta, false, area)) continue;
      ++drawn;
      // Drawn with another change, ambient motion comes along.
      if (!c.change.changed.empty()) {
        EXPECT_EQ(area, box);
      }
    }
    EXPECT_EQ(drawn, c.drawnInASecond);
  }
}

}  // namespace

// Drawing only what changed: a frame drawn from its changes over the last one is the frame's full
// draw to the bit, and the full draw of the game at that moment but for ambient shapes held back
// by less than half a pixel, on the game's own screens; a screen at rest asks for nothing,
// ambient motion alone is told apart and drawn over the boxes it moved in (shadows included);
// and the pacing draws ambient motion alone at most 30 times a second. Where the frame fills the
// window, the changes drawn straight into the window's own framebuffer give that frame too.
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
using engine::render::PixelArea;
using engine::render::PixelBox;

class FrameChangeTest : public render_test::GlTest {};

/// The window's own framebuffer as RGBA rows, top row first (as FrameTarget::readPixels).
std::vector<uint8_t> readWindow(int width, int height) {
  namespace gl = engine::render::gl;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4), flipped(rows.size());
  gl::bindFramebuffer(gl::kReadFramebuffer, 0);
  gl::pixelStorei(gl::kPackAlignment, 1);
  gl::readPixels(0, 0, width, height, gl::kRgba, gl::kUnsignedByte, rows.data());
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&flipped[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
  return flipped;
}

struct Screen {
  const char* name;
  const char* scene;  // scene file, or null for a level
  int level;          // level number for a level
  const char* click;  // a button clicked after a second, or null
  bool tapCar;        // taps the first car after a second (it drives)
  engine::render::ShadowQuality shadows = engine::render::ShadowQuality::Full;
  int frames = 150;   // compared frame by frame; the counts below from frame 90 on
  float wait = 0;     // seconds stepped at once after the click (a loading screen)
  int width = 270;    // of the frame, 9:16
  bool tutorial = false;  // level 1's tutorial shows (a fresh store)
};

// Counts of what the changes asked for over a run, and the most of the frame an area drawn took.
struct Asked {
  int whole = 0, changed = 0, ambientOnly = 0, nothing = 0;
  double largestShare = 0;
  int mostDiffering = 0;  // pixels of a drawn frame unlike the full draw of the moment
  size_t mostBoxes = 0;   // boxes of an area drawn
  int driving = 0, restingWhileDriving = 0;  // frames with a car driving, and of them asking for ambient motion or nothing
};

TEST_F(FrameChangeTest, DrawingOnlyTheChangesGivesTheFullDrawOnEveryScreen) {
  const Screen screens[] = {
      {"menu", "scenes/menu.json", 0, nullptr, false},
      // Behind its loading bar (some 8 s) and then at rest.
      {"level selection", "scenes/menu.json", 0, "Canvas/MainPanel/LevelsButton", false, engine::render::ShadowQuality::Full, 150, 10},
      // Three cycles of the parked cars' bob and the glints' pulse, with both shadows, in a frame
      // where the bob moves the cars by more than a pixel.
      {"level at rest", nullptr, 5, nullptr, false, engine::render::ShadowQuality::Full, 330, 0, 540},
      {"level at rest, cheap shadows", nullptr, 5, nullptr, false, engine::render::ShadowQuality::Cheap, 330, 0, 540},
      {"a car driving", nullptr, 1, nullptr, true},
      {"a car driving, cheap shadows", nullptr, 1, nullptr, true, engine::render::ShadowQuality::Cheap},
      {"paused", nullptr, 5, "Canvas/Hud/PauseButton", false},
      // The tutorial's hand taps at the first car over and over.
      {"level 1 with the tutorial's hand", nullptr, 1, nullptr, false, engine::render::ShadowQuality::Full, 150, 0, 270, true},
  };
  app::registerAllTypes();
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    engine::Harness h(app::gameRuntimeOptions());
    if (!s.tutorial) h.prefs().setInt(Constantss::kTutorial, 1);
    const int kW = s.width, kH = s.width * 16 / 9;
    h.runtime().setScreenSize({kW, kH});
    if (s.scene)
      h.loadSceneFile(s.scene);
    else
      app::openLevelNow(h.runtime(), s.level);
    h.stepFrames(2);
    engine::render::Renderer mine(s.shadows), full(s.shadows), inWindow(s.shadows);
    engine::render::FrameTarget fullTarget(0), target(0), wholeTarget(0), windowTarget(0);
    // Where the frame fills the window, its changes are also drawn straight into the window's own
    // framebuffer, as an interactive window on a software renderer does (FrameTarget::bindWindow).
    const bool direct = window_->drawableSize() == engine::Vec2(kW, kH) && window_->depthBits() == 24;
    if (kW == 540 && engine::render::glRendererName().find("llvmpipe") != std::string::npos) {
      EXPECT_TRUE(direct) << "the test's window has no 24-bit depth";
    }
    int drawnInWindow = 0;
    Asked asked;
    for (int frame = 0; frame < s.frames; ++frame) {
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
      h.stepFrames(frame == 61 && s.wait > 0 ? static_cast<int>(s.wait * 60) : 1);
      const FrameChange change = mine.prepare(h.runtime(), kW, kH);
      PixelArea area = change.changed;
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
        const auto cars = h.runtime().findObjectsOfType<CarController>();
        if (std::any_of(cars.begin(), cars.end(), [](CarController* c) { return c->isMovingForward || c->isMovingBackward; })) {
          ++asked.driving;
          asked.restingWhileDriving += !change.whole && change.changed.empty();
        }
        if (!change.whole) asked.largestShare = std::max(asked.largestShare, static_cast<double>(area.pixels()) / (kW * kH));
        if (!change.whole) asked.mostBoxes = std::max(asked.mostBoxes, area.boxes().size());
      }
      fullTarget.bind(kW, kH);
      full.render(h.runtime(), kW, kH);
      fullTarget.resolve();
      if (direct) {
        const FrameChange in = inWindow.prepare(h.runtime(), kW, kH);
        PixelArea boxes = in.changed;
        boxes.add(in.ambient);
        ASSERT_EQ(boxes, area);
        if (in.whole) {
          windowTarget.bind(kW, kH);
          inWindow.draw();
          windowTarget.resolve();
          windowTarget.blitToWindow(0, 0, kW, kH);
        } else if (!boxes.empty()) {
          ASSERT_TRUE(windowTarget.bindWindow(0, 0, kW, kH, kW, kH));
          inWindow.draw(boxes);
          ++drawnInWindow;
        }
      }
      if (!drew) continue;  // the last frame stays; ambient motion waits for its turn
      // The changes drawn over the last frame give that frame's full draw to the bit.
      const std::vector<uint8_t> shown = target.readPixels();
      wholeTarget.bind(kW, kH);
      mine.draw();
      wholeTarget.resolve();
      ASSERT_TRUE(shown == wholeTarget.readPixels()) << "frame " << frame;
      if (direct) {
        // Drawn straight into the window, the frame is that one but for a shade here and there:
        // the window's rows are stored top row first, so the driver rasterises it upside down and
        // its interpolation rounds a little differently (1 of 255 in a channel, a few pixels).
        const std::vector<uint8_t> win = readWindow(kW, kH);
        int most = 0, pixels = 0;
        for (size_t p = 0; p < win.size(); p += 4) {
          int d = 0;
          for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(win[p + c] - shown[p + c]));
          most = std::max(most, d);
          pixels += d > 0;
        }
        ASSERT_LE(most, 1) << "drawn in the window, frame " << frame;
        ASSERT_LT(pixels, kW * kH / 1000) << "drawn in the window, frame " << frame;
      }
      // And the full draw of the game as it is now, but where a parked car's bob has moved less
      // than half a pixel since the car was last drawn (it waits to be drawn until it has).
      const std::vector<uint8_t> now = fullTarget.readPixels();
      int differ = 0;
      for (size_t p = 0; p < now.size(); p += 4) differ += std::memcmp(&now[p], &shown[p], 4) != 0;
      if (!s.level) {
        ASSERT_EQ(differ, 0) << "frame " << frame;
      }
      asked.mostDiffering = std::max(asked.mostDiffering, differ);
    }
    const std::string name = s.name;
    if (direct && name.starts_with("level at rest")) {
      EXPECT_GT(drawnInWindow, 10);
    }
    if (name == "menu") {
      // The road cars drive round forever; nothing else moves.
      EXPECT_EQ(asked.whole + asked.changed, 0);
      EXPECT_EQ(asked.ambientOnly, 60);
    } else if (name == "level selection") {
      // The menu's road cars drive on under the level list's opaque panel, where nothing shows them.
      EXPECT_EQ(asked.nothing, 60);
    } else if (name.starts_with("level at rest")) {
      // The parked cars' idle bob is ambient motion, most of the time less than a pixel's, and
      // drawn over the cars and their shadows, never the whole frame (the light keeps its place).
      EXPECT_EQ(asked.whole + asked.changed, 0);
      EXPECT_GT(asked.ambientOnly, 0);
      EXPECT_LT(asked.ambientOnly, (s.frames - 90) / 2);
      EXPECT_LT(asked.largestShare, engine::render::Renderer::kWholeShare);
      EXPECT_GT(asked.largestShare, 0.05);  // the cars and their shadows, drawn at their turn
      // A shape held back by less than half a pixel shows at most along its edges.
      EXPECT_LT(asked.mostDiffering, kW * kH / 100);
      // A frame drawn for the glints' pulse is drawn in their boxes (and those of any car whose
      // bob is due), not in a box more for each car's small parts that moved less than a pixel.
      EXPECT_LE(asked.mostBoxes, 6u);
    } else if (name.starts_with("a car driving")) {
      // Every frame drawn at once while it drives (the car and its exhaust move; the others' bob
      // comes along); after it has left, the next hint's hand taps on as ambient motion.
      EXPECT_GT(asked.whole, 0);
      EXPECT_GT(asked.driving, 5);
      EXPECT_EQ(asked.restingWhileDriving, 0);
    } else if (name == "paused") {
      EXPECT_EQ(asked.nothing, 60);
    } else if (name.starts_with("level 1 with")) {
      // The hand's tapping never ends by itself: ambient motion, as the parked cars' bob is.
      EXPECT_EQ(asked.whole + asked.changed, 0);
      EXPECT_EQ(asked.ambientOnly, 60);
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
    PixelArea area;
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

TEST(PixelAreaTest, BoxesNeverOverlapAndCoverAllThatWasAdded) {
  struct Case {
    const char* what;
    std::vector<PixelBox> added;
    size_t boxes;
  } cases[] = {
      {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, 2},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1},
      {"inside", {{0, 0, 10, 10}, {2, 2, 4, 4}}, 1},
      {"a join meeting a third", {{0, 0, 10, 10}, {20, 0, 30, 10}, {12, 8, 14, 20}, {8, 12, 22, 14}}, 1},
      {"touching edges", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 2},
      {"empty", {{5, 5, 5, 9}}, 0},
  };
  std::vector<PixelBox> many;
  for (int i = 0; i < 40; ++i) many.push_back({i * 20, (i % 3) * 20, i * 20 + 10, (i % 3) * 20 + 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelArea area;
    for (const PixelBox& b : c.added) area.add(b);
    EXPECT_EQ(area.boxes().size(), c.boxes);
  }
  PixelArea area;
  for (const PixelBox& b : many) area.add(b);
  EXPECT_LE(area.boxes().size(), PixelArea::kMaxBoxes);
  for (const PixelBox& b : many) {
    EXPECT_TRUE(std::any_of(area.boxes().begin(), area.boxes().end(), [&](const PixelBox& in) { return in.contains(b); }));
  }
  for (size_t i = 0; i < area.boxes().size(); ++i)
    for (size_t j = i + 1; j < area.boxes().size(); ++j) EXPECT_FALSE(area.boxes()[i].overlaps(area.boxes()[j]));
}

TEST(PixelAreaTest, BoxesCloseTogetherAreJoinedWhileTheJointBoxWastesLittle) {
  struct Case {
    const char* what;
    std::vector<PixelBox> added;
    long long slack;
    std::vector<PixelBox> joined;
  } cases[] = {
      // The two glints at rest on level 5: one copy of their joint box.
      {"close", {{198, 674, 244, 720}, {198, 507, 244, 553}}, 1 << 16, {{198, 507, 244, 720}}},
      {"far apart", {{0, 0, 10, 10}, {500, 900, 510, 910}}, 1 << 16, {{0, 0, 10, 10}, {500, 900, 510, 910}}},
      {"no slack", {{0, 0, 10, 10}, {20, 0, 30, 10}}, 0, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
      {"side by side wastes nothing", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 0, {{0, 0, 20, 10}}},
      // The least wasteful pair first: the near two, then no more (the far one would waste too much).
      {"two near, one far", {{0, 0, 10, 10}, {12, 0, 22, 10}, {300, 300, 310, 310}}, 100, {{0, 0, 22, 10}, {300, 300, 310, 310}}},
      {"joined in turn", {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 20, 4, 24}}, 1000, {{0, 0, 30, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelArea area, expected;
    for (const PixelBox& b : c.added) area.add(b);
    for (const PixelBox& b : c.joined) expected.add(b);
    EXPECT_EQ(area.joined(c.slack), expected);
  }
}

}  // namespace

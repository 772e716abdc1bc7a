// Window points reach the game screen through the letterbox: a click in the window lands on the
// UI button drawn under it, and presses in the bars are told apart.
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/render/letterbox.h"
#include "engine/ui/ui.h"

namespace {

using engine::Vec2;
using engine::render::GameViewport;

TEST(LetterboxTest, GameKeepsItsAspectCentredInTheDrawable) {
  struct Case {
    int w, h;
    GameViewport expected;
  };
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},     // exact fit
      {1000, 960, {230, 0, 540, 960}},  // wide window: bars left and right
      {540, 1200, {0, 120, 540, 960}},  // tall window: bars top and bottom
  };
  for (const Case& c : cases) {
    GameViewport v = engine::render::letterbox(c.w, c.h, 540.0f / 960.0f);
    EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
  }
}

TEST(LetterboxTest, WindowPointsMapToScreenPixelsFromTheBottomLeft) {
  // A high-DPI window: 500 x 480 units, 1000 x 960 pixels, game 540 x 960 at x = 230.
  const Vec2 window(500, 480), drawable(1000, 960);
  GameViewport game = engine::render::letterbox(1000, 960, 540.0f / 960.0f);
  struct Case {
    Vec2 point;
    bool inside;
    Vec2 screen;
  };
  const Case cases[] = {
      {{250, 240}, true, {270, 480}},  // centre
      {{115, 480}, true, {0, 0}},      // bottom-left corner of the game
      {{50, 240}, false, {0, 480}},    // in the left bar: clamped to the edge
  };
  for (const Case& c : cases) {
    Vec2 out;
    EXPECT_EQ(engine::render::windowToScreen(c.point, window, drawable, game, out), c.inside);
    EXPECT_NEAR(out.x, c.screen.x, 1e-3);
    EXPECT_NEAR(out.y, c.screen.y, 1e-3);
    // Back again: a point inside the game is where its screen pixel is shown.
    if (!c.inside) continue;
    Vec2 back = engine::render::screenToWindow(out, window, drawable, game);
    EXPECT_NEAR(back.x, c.point.x, 1e-3);
    EXPECT_NEAR(back.y, c.point.y, 1e-3);
  }
}

class ClickCounter : public engine::Behaviour {
 public:
  int clicks = 0;
  void count() { ++clicks; }
};

TEST(LetterboxTest, AClickInTheWindowReachesTheButtonUnderIt) {
  engine::registerUiTypes(engine::TypeRegistry::instance());
  engine::TypeRegistry::instance().add<ClickCounter>("LetterboxClickCounter").method("Count", &ClickCounter::count);

  // A window wider than the game: 900 x 800 units, drawable the same, game 450 x 800 at x = 225.
  const Vec2 window(900, 800);
  GameViewport game = engine::render::letterbox(900, 800, 540.0f / 960.0f);
  engine::Harness h;
  h.runtime().setScreenSize({static_cast<float>(game.width), static_cast<float>(game.height)});
  engine::Scene& scene = h.runtime().newScene();
  engine::Object& canvas = scene.create("Canvas");
  canvas.add<engine::Canvas>().referenceResolution = {1080, 1920};
  engine::Object& button = scene.create("Button", &canvas);
  auto& rect = button.add<engine::RectTransform>();
  rect.setFixed({0.25f, 0.75f}, {200, 120});  // upper-left quarter of the canvas
  button.add<engine::Image>();
  auto& counter = button.add<ClickCounter>();
  auto& b = button.add<engine::Button>();
  b.onClick.push_back({&button, "LetterboxClickCounter", "Count", {}});

  auto click = [&](Vec2 windowPoint) {
    Vec2 screen;
    if (!engine::render::windowToScreen(windowPoint, window, window, game, screen)) return;
    h.tap(screen);
  };
  // The button's centre in window units: the game's left edge plus a quarter of its width, and a
  // quarter of its height from the window's top.
  click({225 + 450 * 0.25f, 800 * 0.25f});
  EXPECT_EQ(counter.clicks, 1);
  click({450 * 0.25f, 800 * 0.25f});  // the same spot without the bar's offset: no button there
  EXPECT_EQ(counter.clicks, 1);
}

}  // namespace

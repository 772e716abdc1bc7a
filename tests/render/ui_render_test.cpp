// The UI pass: text ink stays inside its rectangle and follows its alignment; a pressed button
// draws darker; a scroll view clips what lies outside its viewport.
#include <gtest/gtest.h>

#include "engine/render/overlay.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/ui.h"
#include "tests/render/gl_fixture.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

class UiRenderTest : public render_test::GlTest {
 protected:
  /// A runtime whose screen equals its canvas (scale 1), with no camera: a plain background.
  engine::Object& makeCanvas(engine::Runtime& rt) {
    rt.setScreenSize({300, 200});
    engine::Scene& scene = rt.newScene();
    engine::Object& c = scene.create("Canvas");
    c.add<engine::Canvas>().referenceResolution = {300, 200};
    return c;
  }
  // With anchors and pivot at zero, anchoredPosition is the offset from the parent's own zero
  // corner and sizeDelta is the plain size. The rectangle is therefore relative to the parent, not
  // to the screen.
  engine::Object& element(engine::Object& parent, const char* name, Rect r) {
    engine::Object& o = parent.scene().create(name, &parent);
    auto& t = o.add<engine::RectTransform>();
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = r.position();
    t.sizeDelta = r.size();
    return o;
  }
};

// Pixel counts on either side of a box's edge; meanX is the average column of the inside pixels
// alone.
struct Ink {
  int inside = 0, outside = 0;
  float meanX = 0;
};

Ink inkOf(const engine::render::FrameImage& f, Color background, Rect box) {
  Ink ink;
  double sumX = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      // Pixels this close to the background are not ink, so tiny colour rounding is ignored, and
      // so are the faintest edges of glyphs.
      if (render_test::colourDistance(f.at(x, y), background) < 0.05f) continue;
      // The pixel's centre is tested. For a box starting at x = 40, pixel 40 (centre 40.5) is
      // inside and pixel 39 (centre 39.5) is not.
      if (box.contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) {
        ++ink.inside;
        sumX += x;
      } else {
        ++ink.outside;
      }
    }
  }
  // With no ink inside, the mean stays 0 instead of dividing by zero, so check the count before
  // relying on it.
  ink.meanX = ink.inside ? static_cast<float>(sumX / ink.inside) : 0;
  return ink;
}

TEST_F(UiRenderTest, TextInksOnlyItsRectangleOnTheAlignedSide) {
  struct Case {
    engine::HorizontalAlign align;
    bool inLeftHalf;
  };
  for (Case c : {Case{engine::HorizontalAlign::Left, true}, Case{engine::HorizontalAlign::Right, false}}) {
    // A new runtime for each alignment keeps the first label out of the second picture.
    engine::Runtime rt;
    engine::Object& canvas = makeCanvas(rt);
    const Rect box{40, 60, 220, 80};
    auto& text = element(canvas, "Label", box).add<engine::Text>();
    // The tag mixes a 40 size run with the 24 size text, so the box has to hold a line of uneven
    // height.
    text.setText("Hi <size=40>there</size>");
    text.fontSize = 24;
    text.alignment.horizontal = c.align;
    engine::render::FrameImage frame = draw(rt);
    // The corner lies outside the box, which starts at (40, 60), so it supplies the background
    // colour.
    Color background = frame.at(0, 0);
    Ink ink = inkOf(frame, background, box);
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(ink.outside, 0);
    // Comparing two booleans covers both cases: the box's centre is x = 150, and the mean must lie
    // left of it exactly when the text is left aligned.
    EXPECT_EQ(ink.meanX < box.center().x, c.inLeftHalf);
  }
}

TEST_F(UiRenderTest, PressedButtonDrawsDarker) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  engine::Object& b = element(canvas, "Button", {100, 50, 100, 100});
  b.add<engine::Image>().color = Color(0.2f, 0.8f, 0.4f, 1);
  b.add<engine::Button>();
  rt.step(engine::Runtime::kFixedDelta);
  Color idle = draw(rt).at(150, 100);
  // The event only waits in the queue until the next step. (150, 100) is the centre of the button,
  // which spans 100 to 200 by 50 to 150.
  rt.input().queue({engine::PointerEvent::Kind::Down, {150, 100}});
  rt.step(engine::Runtime::kFixedDelta);
  // Stops here if the press did not register, so a missed press is not reported as a wrong shade.
  ASSERT_TRUE(b.get<engine::Button>()->pressed());
  Color pressed = draw(rt).at(150, 100);
  EXPECT_NEAR(pressed.g, idle.g * engine::render::kPressedShade, 0.02f);
}

TEST_F(UiRenderTest, ScrollViewClipsContentToItsViewport) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  const Rect viewport{50, 50, 200, 100};
  engine::Object& view = element(canvas, "View", viewport);
  // Relative to the view the content runs from -150 to 250 in y, while the viewport covers 0 to
  // 100. It sticks out by 150 at both ends and would ink far outside if not clipped.
  engine::Object& content = element(view, "Content", {0, -150, 200, 400});
  content.add<engine::Image>().color = Color(1, 0.5f, 0, 1);
  auto& scroll = view.add<engine::ScrollView>();
  scroll.content = content.get<engine::RectTransform>();
  rt.step(engine::Runtime::kFixedDelta);
  engine::render::FrameImage frame = draw(rt);
  Ink ink = inkOf(frame, Color(frame.at(0, 0)), viewport);
  // The exact count also catches clipping that takes too much: all 20000 viewport pixels must be
  // covered.
  EXPECT_EQ(ink.inside, 200 * 100);
  EXPECT_EQ(ink.outside, 0);
}

TEST_F(UiRenderTest, OverlaysDrawAboveTheUiInScreenPixels) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  element(canvas, "Panel", {0, 0, 300, 200}).add<engine::Image>().color = Color(0, 0, 1, 1);
  // The painter callback runs while the frame is drawn, not here. The red pixel checked below
  // proves that it ran, and with it the size check inside.
  rt.system<engine::render::OverlayLayer>().add([](engine::render::OverlayPainter& p) {
    EXPECT_EQ(p.screenSize(), Vec2(300, 200));
    p.rect({200, 20, 60, 40}, Color(1, 0, 0, 1));
  });
  engine::render::FrameImage frame = draw(rt);
  EXPECT_LT(render_test::colourDistance(frame.at(230, 40), Color(1, 0, 0, 1)), 0.02f);
  // This point lies outside the overlay's 200 to 260 by 20 to 60, so the panel must still show
  // there.
  EXPECT_LT(render_test::colourDistance(frame.at(150, 100), Color(0, 0, 1, 1)), 0.02f);
}

}  // namespace

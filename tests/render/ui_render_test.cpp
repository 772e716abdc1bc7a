// The UI pass: text ink stays inside its rectangle and follows its alignment; a pressed button
// draws darker; a scroll view clips what lies outside its viewport; the font files are let go
// once the glyphs made ahead are in, and a character outside them still draws as before.
#include <gtest/gtest.h>

#include "engine/file_read.h"
#include "engine/render/font_atlas.h"
#include "engine/render/overlay.h"
#include "engine/render/ui_pass.h"
#include "engine/ui/ui.h"
#include "tests/render/gl_fixture.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// Draws small canvases off a fresh Runtime and judges the UI pass by the pixels read back.
// makeCanvas and element build the tree in whole screen pixels, draw renders it with the fixture's
// renderer, and inkOf or single pixel reads compare the result with expected places and colours.
// Tests of buttons and scroll views step the runtime before drawing, because input and layout are
// taken up in a step.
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
  engine::Object& element(engine::Object& parent, const char* name, Rect r) {
    engine::Object& o = parent.scene().create(name, &parent);
    auto& t = o.add<engine::RectTransform>();
    // With anchors and pivot all at zero, the element's corner sits at r's position from the
    // parent's corner and sizeDelta is its full size, so a test's Rect is also where the pixels
    // land.
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0, 0};
    t.anchoredPosition = r.position();
    t.sizeDelta = r.size();
    return o;
  }
};

struct Ink {
  int inside = 0, outside = 0;
  float meanX = 0;
};

// A pixel counts as ink when its colour is at least 0.05 from the background, which leaves out
// rounding noise and the faintest edges of glyphs. Only ink inside the box enters meanX.
Ink inkOf(const engine::render::FrameImage& f, Color background, Rect box) {
  Ink ink;
  double sumX = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (render_test::colourDistance(f.at(x, y), background) < 0.05f) continue;
      // Tests the pixel's centre, so a box from x 40 to 260 takes columns 40 to 259, 220 in all,
      // however contains treats its edges.
      if (box.contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) {
        ++ink.inside;
        sumX += x;
      } else {
        ++ink.outside;
      }
    }
  }
  // With no ink inside, the mean is 0 rather than a division by zero; callers check the count
  // first.
  ink.meanX = ink.inside ? static_cast<float>(sumX / ink.inside) : 0;
  return ink;
}

TEST_F(UiRenderTest, TextInksOnlyItsRectangleOnTheAlignedSide) {
  struct Case {
    engine::HorizontalAlign align;
    bool inLeftHalf;
  };
  for (Case c : {Case{engine::HorizontalAlign::Left, true}, Case{engine::HorizontalAlign::Right, false}}) {
    engine::Runtime rt;
    engine::Object& canvas = makeCanvas(rt);
    const Rect box{40, 60, 220, 80};
    auto& text = element(canvas, "Label", box).add<engine::Text>();
    text.setText("Hi <size=40>there</size>");
    text.fontSize = 24;
    text.alignment.horizontal = c.align;
    engine::render::FrameImage frame = draw(rt);
    // The corner lies outside the box, which starts at (40, 60), so it shows plain background.
    Color background = frame.at(0, 0);
    Ink ink = inkOf(frame, background, box);
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(ink.outside, 0);
    // The box's centre is at x = 40 + 110 = 150; the mean must fall left of it for left alignment
    // and not for right.
    EXPECT_EQ(ink.meanX < box.center().x, c.inLeftHalf);
  }
}

TEST_F(UiRenderTest, FontFilesAreLetGoOnceTheGlyphsAheadAreInAndALateCharacterStillDraws) {
  using engine::render::FontStyle;
  // Counted in the console below, so the wording has to match the renderer's message exactly.
  const std::string readAgain =
      "font: " + renderer_->fonts().fontPath(FontStyle::Regular) + " read again for U+0416, a character the game's texts were not known to hold";
  const size_t before = engine::MappedFile::mappedBytes();  // the fixture's renderer, with nothing ahead, holds its files
  // Order matters: the characters are registered before the glyphs are prepared, and the glyphs
  // before the second renderer is made; finishAhead then brings them in, after which the files can
  // go.
  engine::addTextCharacters("\u25B6");  // as the game registers the characters it shows
  engine::render::FontAtlas::prepareAhead();
  auto released = std::make_unique<engine::render::Renderer>();
  released->fonts().finishAhead();
  EXPECT_FALSE(released->fonts().holdsFontFile(FontStyle::Regular));
  EXPECT_FALSE(released->fonts().holdsFontFile(FontStyle::Bold));
  // Back to the fixture's share alone: the new renderer keeps nothing mapped.
  EXPECT_EQ(engine::MappedFile::mappedBytes(), before);
  EXPECT_TRUE(renderer_->fonts().holdsFontFile(FontStyle::Regular));

  // The same two texts through both renderers (their atlases laid out alike): the second holds a
  // character outside the ones made ahead, Cyrillic Zhe.
  std::vector<engine::render::FrameImage> frames;
  for (bool fromReleased : {true, false}) {
    // draw uses renderer_, so the swap puts the released renderer under test; it is swapped back
    // below before the second pass.
    if (fromReleased) std::swap(renderer_, released);
    engine::Runtime rt;
    engine::Object& canvas = makeCanvas(rt);
    auto& text = element(canvas, "Label", {10, 10, 280, 180}).add<engine::Text>();
    text.setText("LEVEL 12\n\u25B6 1150 $");
    draw(rt);
    if (fromReleased) {
      EXPECT_EQ(engine::MappedFile::mappedBytes(), before) << "the game's characters need no file";
      EXPECT_EQ(rt.console().count(readAgain), 0u);
    }
    text.setText("\u0416AT \u25B6 <size=50>\u0416</size>");
    frames.push_back(draw(rt));
    // Drawn again to show that the file is read and reported for the first frame only.
    draw(rt);
    if (fromReleased) {
      EXPECT_GT(engine::MappedFile::mappedBytes(), before);
      EXPECT_EQ(rt.console().count(readAgain), 1u) << "once";
      std::swap(renderer_, released);
    }
  }
  const Color background = frames[1].at(0, 0);
  // Guards the comparison below: two blank frames would also be equal.
  EXPECT_GT(inkOf(frames[1], background, {0, 0, 300, 200}).inside, 500);
  EXPECT_TRUE(frames[0].rgba == frames[1].rgba) << "the late character draws as it does from a font never let go";
}

TEST_F(UiRenderTest, PressedButtonDrawsDarker) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  engine::Object& b = element(canvas, "Button", {100, 50, 100, 100});
  b.add<engine::Image>().color = Color(0.2f, 0.8f, 0.4f, 1);
  b.add<engine::Button>();
  rt.step(engine::Runtime::kFixedDelta);
  Color idle = draw(rt).at(150, 100);
  // Queued input waits for the next step. The point is the centre of the button, which spans 100
  // to 200 by 50 to 150; no Up follows, so it is still held when drawn.
  rt.input().queue({engine::PointerEvent::Kind::Down, {150, 100}});
  rt.step(engine::Runtime::kFixedDelta);
  ASSERT_TRUE(b.get<engine::Button>()->pressed());
  Color pressed = draw(rt).at(150, 100);
  EXPECT_NEAR(pressed.g, idle.g * engine::render::kPressedShade, 0.02f);
}

TEST_F(UiRenderTest, ScrollViewClipsContentToItsViewport) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  const Rect viewport{50, 50, 200, 100};
  engine::Object& view = element(canvas, "View", viewport);
  // 400 high from -150, the content reaches 250 in a viewport that ends at 100, so it sticks out
  // at both ends and only clipping keeps the outside clean.
  engine::Object& content = element(view, "Content", {0, -150, 200, 400});
  content.add<engine::Image>().color = Color(1, 0.5f, 0, 1);
  auto& scroll = view.add<engine::ScrollView>();
  scroll.content = content.get<engine::RectTransform>();
  rt.step(engine::Runtime::kFixedDelta);
  engine::render::FrameImage frame = draw(rt);
  Ink ink = inkOf(frame, Color(frame.at(0, 0)), viewport);
  // The edges fall on whole pixels, so all 20000 pixels of the viewport must be filled, with none
  // half covered.
  EXPECT_EQ(ink.inside, 200 * 100);
  EXPECT_EQ(ink.outside, 0);
}

TEST_F(UiRenderTest, OverlaysDrawAboveTheUiInScreenPixels) {
  engine::Runtime rt;
  engine::Object& canvas = makeCanvas(rt);
  // The panel fills the screen, so red can show only if the overlay is drawn after it; that red
  // pixel also proves the callback ran.
  element(canvas, "Panel", {0, 0, 300, 200}).add<engine::Image>().color = Color(0, 0, 1, 1);
  rt.system<engine::render::OverlayLayer>().add([](engine::render::OverlayPainter& p) {
    EXPECT_EQ(p.screenSize(), Vec2(300, 200));
    p.rect({200, 20, 60, 40}, Color(1, 0, 0, 1));
  });
  engine::render::FrameImage frame = draw(rt);
  EXPECT_LT(render_test::colourDistance(frame.at(230, 40), Color(1, 0, 0, 1)), 0.02f);
  EXPECT_LT(render_test::colourDistance(frame.at(150, 100), Color(0, 0, 1, 1)), 0.02f);
}

}  // namespace

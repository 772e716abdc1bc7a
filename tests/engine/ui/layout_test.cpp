// Rectangle layout through anchors, pivots and parents, and the canvas fit onto the screen.
#include "ui_fixture.h"

#include <optional>

#include "engine/ui/image.h"
#include "engine/ui/reserved_areas.h"
#include "engine/ui/ui_system.h"

using engine::Canvas;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

namespace uitest {
namespace {

struct LayoutCase {
  const char* name;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
  // position and size go into anchoredPosition and sizeDelta, so size is added to the span between
  // the anchors. With the inset of {-40, -80} the parent's 400x800 becomes 360x720, and centred on
  // (300, 600) it starts at (120, 240).
  Vec2 anchorMin, anchorMax, pivot, position, size;
  // Left, bottom, width and height in canvas units, with y pointing up. For the top-right corner
  // the anchor is (500, 1000), the position moves it to (490, 980), and pivot {1, 1} puts the
  // origin at (390, 930).
  Rect expected;
};

// Every case sits inside a parent panel at {100, 200, 400, 800}, itself under a 1080x1920 canvas.
const LayoutCase kLayoutCases[] = {
    {"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {200, 550, 200, 100}},
    {"stretched over the parent", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 200, 400, 800}},
    {"stretched with an inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -80}, {120, 240, 360, 720}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {390, 930, 100, 50}},
    {"bottom bar stretched across", {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {0, 150}, {100, 230, 400, 150}},
    {"top-right quarter", {.5f, .5f}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {300, 600, 200, 400}},
    {"pivot at its top-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {5, -5}, {100, 50}, {305, 545, 100, 50}},
};

class RectLayout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleInsideItsParent) {
  const LayoutCase& c = GetParam();
  engine::Scene& scene = h.runtime().newScene();
  engine::Object& canvas = scene.create("Canvas");
  canvas.add<Canvas>();
  engine::Object& panel = scene.create("Panel", &canvas);
  RectTransform& panelRect = panel.add<RectTransform>();
  // With the pivot at its lower left corner, the position {100, 200} is directly the panel's
  // origin.
  panelRect.pivot = {0, 0};
  panelRect.setFixed({0, 0}, {400, 800}, {100, 200});
  // An object without a RectTransform in between is passed through.
  engine::Object& group = scene.create("Group", &panel);
  RectTransform& rt = scene.create("Element", &group).add<RectTransform>();
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.position;
  rt.sizeDelta = c.size;
  // Read straight after the fields are set, with no frame stepped in between.
  EXPECT_EQ(rt.rect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectLayout, ::testing::ValuesIn(kLayoutCases), ByName());

struct FitCase {
  const char* name;
  friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
  Vec2 screen;
  // The smaller of width / 1080 and height / 1920. Landscape 1920x1080 gives 1.78 and 0.5625, so
  // 0.5625 wins; the canvas is then 607.5 wide and leaves (1920 - 607.5) / 2 = 656.25 on either
  // side.
  float scale;
  Vec2 offset;  ///< screen position of the canvas origin
};

const FitCase kFitCases[] = {
    {"portrait of the reference shape", {540, 960}, 0.5f, {0, 0}},
    {"wider screen: side strips", {1600, 960}, 0.5f, {530, 0}},
    {"taller screen: top and bottom strips", {540, 1200}, 0.5f, {0, 120}},
    {"landscape", {1920, 1080}, 0.5625f, {656.25f, 0}},
};

class CanvasFit : public UiTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(CanvasFit, ShowsTheWholeReferenceAreaCentred) {
  const FitCase& c = GetParam();
  h.runtime().setScreenSize(c.screen);
  engine::Scene& scene = h.runtime().newScene();
  Canvas& canvas = scene.create("Canvas").add<Canvas>();
  EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
  Vec2 origin = canvas.canvasToScreen({0, 0});
  Vec2 corner = canvas.canvasToScreen({1080, 1920});
  EXPECT_FLOAT_EQ(origin.x, c.offset.x);
  EXPECT_FLOAT_EQ(origin.y, c.offset.y);
  // Equal margins on both sides: at 1600 wide the origin lies at 530 and the far corner at 1070.
  EXPECT_FLOAT_EQ(corner.x, c.screen.x - c.offset.x);
  EXPECT_FLOAT_EQ(corner.y, c.screen.y - c.offset.y);
  Vec2 back = canvas.screenToCanvas(canvas.canvasToScreen({300, 700}));
  // The way there and back multiplies and divides floats, so a small rounding error is allowed.
  EXPECT_NEAR(back.x, 300, 1e-3);
  EXPECT_NEAR(back.y, 700, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasFit, ::testing::ValuesIn(kFitCases), ByName());

// A canvas that keeps clear of reserved areas is fitted into the band they leave; its own image
// still covers the whole screen, and a nested canvas lays out its subtree by its own fit.
TEST_F(UiTest, ACanvasKeepsClearOfTheReservedAreasItNamesAndItsBackdropCoversTheScreen) {
  h.runtime().setScreenSize({540, 960});
  auto& areas = h.runtime().system<engine::ReservedAreas>();
  std::optional<Rect> strip = Rect{30, 0, 480, 75};  // a banner at the bottom
  areas.set("strip", [&](Vec2) { return strip; });
  areas.set("bar", [](Vec2 screen) { return std::optional<Rect>(Rect{0, screen.y - 60, 200, 60}); });
  EXPECT_EQ(areas.clearOf({"strip", "bar", "unknown"}, {540, 960}), (Rect{0, 75, 540, 825}));

  engine::Scene& scene = h.runtime().newScene();
  engine::Object& root = scene.create("Canvas");
  root.add<Canvas>();
  engine::Object& panel = scene.create("Panel", &root);
  Canvas& fitted = panel.add<Canvas>();
  fitted.referenceResolution = {1080, 1000};
  fitted.keepClearOf = {"strip"};
  auto& dim = panel.add<engine::Image>();
  RectTransform& button = scene.create("Button", &panel).add<RectTransform>();
  button.setFixed({0.5f, 0}, {400, 100}, {0, 50});
  button.pivot = {0.5f, 0};
  // The band above the strip is 885 high: the 1080 x 1000 area fits at 0.5, centred in it.
  EXPECT_FLOAT_EQ(fitted.scale(), 0.5f);
  EXPECT_EQ(button.screenRect(), (Rect{170, 75 + 192.5f + 25, 200, 50}));
  const auto& items = h.runtime().system<engine::UiSystem>().drawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].graphic, &dim);
  EXPECT_EQ(fitted.rectToScreen(items[0].rect), (Rect{0, 0, 540, 960}));
  // No area kept: the whole screen again, at once.
  strip.reset();
  EXPECT_FLOAT_EQ(fitted.scale(), 0.5f);
  EXPECT_EQ(button.screenRect().y, 230 + 25);
  EXPECT_EQ(root.get<Canvas>()->scale(), 0.5f) << "the root canvas names no area";
}

}  // namespace
}  // namespace uitest

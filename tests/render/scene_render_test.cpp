// The 3D pass draws each shape where the main camera projects it, in its colour, lit.
#include <gtest/gtest.h>

#include "engine/physics/camera.h"
#include "engine/shape.h"
#include "tests/render/gl_fixture.h"

namespace {

using engine::Color;
using engine::Vec3;

class SceneRenderTest : public render_test::GlTest {};

TEST_F(SceneRenderTest, ShapesAppearInTheirColoursWhereTheCameraProjectsThem) {
  engine::Runtime rt;
  rt.setScreenSize({160, 240});
  engine::Scene& scene = rt.newScene();
  engine::Object& camObject = scene.create("Camera");
  camObject.transform().setPosition({0, 12, -4});
  camObject.transform().setRotation(engine::fromEulerDegrees({70, 0, 0}));
  auto& camera = camObject.add<engine::Camera>();
  camera.background = Color(0.1f, 0.6f, 0.2f, 1);

  struct Case {
    const char* name;
    engine::ShapeKind kind;
    Vec3 position;
    Vec3 size;
    Color color;
  };
  // Left and right tell a mirrored view apart; near and far a wrong projection.
  const Case cases[] = {
      {"red box on the right", engine::ShapeKind::Box, {2.5f, 0.5f, 0}, {1.2f, 1, 1.2f}, {0.9f, 0.1f, 0.1f, 1}},
      {"blue rounded box on the left", engine::ShapeKind::RoundedBox, {-2.5f, 0.5f, 0}, {1.2f, 1, 1.2f}, {0.1f, 0.2f, 0.9f, 1}},
      {"yellow cylinder far ahead", engine::ShapeKind::Cylinder, {0, 0.5f, 5}, {1.4f, 1, 1.4f}, {0.95f, 0.85f, 0.1f, 1}},
      {"white quad near", engine::ShapeKind::Quad, {0, 0.01f, -1}, {1.5f, 0, 1.5f}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    engine::Object& o = scene.create(c.name);
    o.transform().setPosition(c.position);
    auto& s = o.add<engine::Shape>();
    s.kind = c.kind;
    s.size = c.size;
    s.color = c.color;
  }

  // Inside the red box: hidden wherever the frame keeps depth.
  engine::Object& hidden = scene.create("magenta box inside the red one");
  hidden.transform().setPosition({2.5f, 0.45f, 0});
  auto& inside = hidden.add<engine::Shape>();
  inside.kind = engine::ShapeKind::Box;
  inside.size = {1.0f, 0.8f, 1.0f};
  inside.color = {0.9f, 0.1f, 0.9f, 1};

  // With multisampling the frame is resolved into the image read back; without, drawn into it.
  for (int samples : {4, 0}) {
    SCOPED_TRACE("samples " + std::to_string(samples));
    target_ = std::make_unique<engine::render::FrameTarget>(samples);
    engine::render::FrameImage frame = draw(rt);
    for (const Case& c : cases) {
      Vec3 top = c.position + Vec3(0, c.kind == engine::ShapeKind::Quad ? 0 : c.size.y * 0.5f, 0);
      Vec3 p = camera.worldToScreenPoint(top, rt.screenSize());
      Color seen = frame.at(static_cast<int>(p.x), static_cast<int>(p.y));
      // Lit top faces keep their hue; light and shade only scale it.
      Color expected = c.color;
      float scale = (seen.r + seen.g + seen.b) / (expected.r + expected.g + expected.b);
      EXPECT_GT(scale, 0.7f) << c.name;
      EXPECT_LT(render_test::colourDistance(seen, expected * scale), 0.08f) << c.name << ": saw " << seen.r << " " << seen.g << " " << seen.b;
    }
    // A corner of the frame shows nothing but the camera's background.
    EXPECT_LT(render_test::colourDistance(frame.at(2, 2), camera.background), 0.02f);
  }
}

}  // namespace

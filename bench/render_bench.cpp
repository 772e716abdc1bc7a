// Renderer costs under the machine's GL (Mesa llvmpipe on CI): start to first frame, and the
// frame time of a dense lot of 30 cars with a UI over it.
//   start to first frame: target <= 400 ms
#include <benchmark/benchmark.h>

#include <memory>

#include "app/lib/startup.h"
#include "engine/physics/camera.h"
#include "engine/render/frame_target.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
#include "engine/shape.h"
#include "engine/ui/ui.h"

namespace {

using engine::Color;
using engine::Vec3;

// Turns vsync off so that swap() need not wait for a display refresh, which would otherwise count
// in the frame times of both benchmarks.
engine::render::WindowOptions hiddenWindow() {
  engine::render::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  return o;
}

// Adds one shape as its own object under `parent`; a null parent puts it at the top level of the
// scene, as the ground and the markings are. `at` is local, so the parts of a car follow the car's
// position and heading.
void addShape(engine::Scene& s, engine::Object* parent, Vec3 at, engine::ShapeKind kind, Vec3 size, Color c, float radius = 0.1f) {
  engine::Object& o = s.create("part", parent);
  o.transform().setLocalPosition(at);
  // The quarter turn about Z lays the local Y axis along the car's X axis, so the middle value of
  // a wheel's size (0.16) becomes its thickness across the car.
  if (kind == engine::ShapeKind::Cylinder) o.transform().setLocalRotation(engine::fromEulerDegrees({0, 0, 90}));
  auto& sh = o.add<engine::Shape>();
  sh.kind = kind;
  sh.size = size;
  sh.color = c;
  sh.cornerRadius = radius;
}

/// A lot of 30 cars (body, cabin, roof, four wheels, two lights, arrow), ground and markings,
/// and a canvas with a few labels and buttons.
void buildDenseScene(engine::Runtime& rt) {
  // In all 322 shapes: 22 for the ground, slab and markings, and 10 for each of the 30 cars.
  engine::Scene& s = rt.newScene("dense");
  engine::Object& cam = s.create("Camera");
  cam.transform().setPosition({0, 30, -8});
  cam.transform().setRotation(engine::fromEulerDegrees({70, 0, 0}));
  cam.add<engine::Camera>().fieldOfView = 42;
  addShape(s, nullptr, {0, -0.2f, 3}, engine::ShapeKind::Box, {40, 0.3f, 60}, {0.56f, 0.84f, 0.58f, 1});
  addShape(s, nullptr, {0, 0, 3}, engine::ShapeKind::RoundedBox, {12, 0.06f, 22}, {0.35f, 0.38f, 0.43f, 1}, 0.03f);
  // Twenty dashes along the middle, from z = -7 to -7 + 19 * 1.1 = 13.9. Their height of 0.035 is
  // just over half the slab's thickness of 0.06, which keeps them from sharing a plane with its
  // top.
  for (int i = 0; i < 20; ++i) addShape(s, nullptr, {0, 0.035f, -7.0f + i * 1.1f}, engine::ShapeKind::Quad, {0.15f, 0, 0.6f}, {1, 1, 1, 1});
  const Color colours[] = {{1, 0.35f, 0.37f, 1}, {0.24f, 0.55f, 1, 1}, {1, 0.76f, 0.2f, 1}, {0.18f, 0.8f, 0.44f, 1}, {0.65f, 0.42f, 1, 1}};
  for (int i = 0; i < 30; ++i) {
    engine::Object& car = s.create("Car");
    // Five columns by six rows; i / 5 is an integer division and gives the row. Car 7 is in column
    // 2 of row 1, at x = -4.5 + 2 * 2.25 = 0 and z = -6 + 3 = -3, and the next line turns it by 3
    // * 90 = 270 degrees.
    car.transform().setPosition({-4.5f + (i % 5) * 2.25f, 0.4f, -6.0f + (i / 5) * 3.0f});
    car.transform().setRotation(engine::fromEulerDegrees({0, (i % 4) * 90.0f, 0}));
    Color c = colours[i % 5];
    addShape(s, &car, {0, -0.13f, 0}, engine::ShapeKind::RoundedBox, {1.1f, 0.45f, 2.2f}, c, 0.18f);
    addShape(s, &car, {0, 0.21f, -0.15f}, engine::ShapeKind::RoundedBox, {0.9f, 0.34f, 1.1f}, {0.87f, 0.94f, 1, 1}, 0.14f);
    addShape(s, &car, {0, 0.39f, -0.15f}, engine::ShapeKind::RoundedBox, {0.86f, 0.06f, 0.9f}, c, 0.03f);
    for (float x : {-0.5f, 0.5f})
      for (float z : {-0.68f, 0.68f}) addShape(s, &car, {x, -0.29f, z}, engine::ShapeKind::Cylinder, {0.42f, 0.16f, 0.42f}, {0.15f, 0.15f, 0.17f, 1});
    for (float x : {-0.34f, 0.34f}) addShape(s, &car, {x, -0.09f, 1.1f}, engine::ShapeKind::RoundedBox, {0.24f, 0.1f, 0.04f}, {1, 0.96f, 0.77f, 1}, 0.02f);
    addShape(s, &car, {0, 0.62f, 0.2f}, engine::ShapeKind::Arrow, {0.55f, 0.04f, 0.75f}, {1, 1, 1, 1});
  }
  engine::Object& canvas = s.create("Canvas");
  canvas.add<engine::Canvas>().referenceResolution = {1080, 1920};
  for (int i = 0; i < 6; ++i) {
    engine::Object& b = s.create("Button", &canvas);
    // The anchors climb from 0.1 to 0.85 of the canvas height in steps of 0.15. The corner radius
    // set below is half the button's height of 140, which rounds its ends fully.
    b.add<engine::RectTransform>().setFixed({0.5f, 0.1f + i * 0.15f}, {500, 140});
    auto& img = b.add<engine::Image>();
    img.color = Color(0.2f, 0.77f, 0.42f, 1);
    img.cornerRadius = 70;
    engine::Object& label = s.create("Label", &b);
    label.add<engine::RectTransform>().setStretch();
    label.add<engine::Text>().setText("Level <size=60>" + std::to_string(i + 1) + "</size>");
  }
}

// Every pass builds the runtime, window, renderer and frame target anew, and their destruction at
// the end of the pass is timed too. The window is declared before the renderer and the target and
// so outlives them; keep that order, since GL objects have to be released while their context
// still exists.
void BM_StartToFirstFrame(benchmark::State& state) {
  app::registerAllTypes();
  for (auto _ : state) {
    engine::Runtime rt(app::gameRuntimeOptions());
    rt.loadSceneFileNow("scenes/render_demo.json");
    engine::render::Window window(hiddenWindow());
    engine::render::Renderer renderer;
    engine::render::FrameTarget target(static_cast<int>(state.range(0)));
    // One step before drawing lets the freshly loaded scene run its first frame, so the picture is
    // of a started scene.
    rt.step(engine::Runtime::kFixedDelta);
    target.bind(540, 960);
    renderer.render(rt, 540, 960);
    target.resolve();
    target.blitToWindow(0, 0, 540, 960);
    window.swap();
    // GL may queue commands and return early. Waiting here puts the drawing itself inside the
    // measured time and not just its submission.
    engine::render::gl::finish();
  }
}
// Argument: multisampling (an interactive window on llvmpipe uses 0, screenshots 4). Excludes
// the process start and type registration, which the first-frame console line includes.
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Times drawing alone: the scene is built and stepped once before the loop, so each pass draws the
// same unchanged lot.
void BM_DenseLotFrame(benchmark::State& state) {
  engine::Runtime rt;
  rt.setScreenSize({540, 960});
  buildDenseScene(rt);
  rt.step(engine::Runtime::kFixedDelta);
  engine::render::Window window(hiddenWindow());
  engine::render::Renderer renderer;
  engine::render::FrameTarget target(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.bind(540, 960);
    renderer.render(rt, 540, 960);
    target.resolve();
    target.blitToWindow(0, 0, 540, 960);
    window.swap();
    engine::render::gl::finish();
  }
  // Read once after the loop, so that collecting the figures adds nothing to the frame time.
  state.counters["shapes"] = renderer.stats().shapes;
  state.counters["drawCalls"] = renderer.stats().drawCalls;
}
// Argument: multisampling of the frame.
BENCHMARK(BM_DenseLotFrame)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

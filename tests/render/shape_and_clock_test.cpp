// Shape kinds read from scene files, and the window's fixed-step pacing in simulated time.
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "engine/registry.h"
#include "engine/render/frame_clock.h"
#include "engine/scene_loader.h"
#include "engine/shape.h"

namespace {

// The loader creates components by type name, so the shape types must be in the registry before
// the scene text is read.
TEST(ShapeTest, KindIsReadByNameAndUnknownNamesAreRejected) {
  engine::registerShapeTypes(engine::TypeRegistry::instance());
  engine::Harness h;
  engine::SceneLoader loader(h.runtime());
  auto scene = loader.loadSceneText(
      R"({"objects": [{"name": "Car", "components": [
           {"type": "Shape", "kind": "roundedBox", "size": [1, 2, 3], "color": "#ff0000", "cornerRadius": 0.2}]}]})",
      "inline", -2);
  auto* s = scene->find("Car")->get<engine::Shape>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, engine::ShapeKind::RoundedBox);
  EXPECT_EQ(s->size, engine::Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(s->cornerRadius, 0.2f);

  try {
    loader.loadSceneText(R"({"objects": [{"name": "Car", "components": [{"type": "Shape", "kind": "blob"}]}]})", "inline", -2);
    ADD_FAILURE() << "an unknown kind was accepted";
  } catch (const engine::SceneError& e) {
    // The input says only "blob", so finding "roundedBox" proves that the message offers valid
    // kinds.
    EXPECT_NE(std::string(e.what()).find("roundedBox"), std::string::npos) << e.what();
  }
}

TEST(FixedStepClockTest, RealTimeBecomesWholeStepsAndLongGapsAreCut) {
  struct Case {
    const char* name;
    std::vector<double> frames;  // real seconds of successive frames
    int steps;                   // steps handed out over all of them
  };
  // The counts below follow from a step of 1/60 s: a five second stall is cut to 0.25 s, and 0.25
  // * 60 gives 15 steps.
  const double f = engine::Runtime::kFixedDelta;
  const Case cases[] = {
      {"one step per 60 Hz frame", {f, f, f}, 3},
      {"fast frames accumulate", {f / 2, f / 2, f / 2, f / 2}, 2},
      {"a stall counts as at most a quarter second", {5.0}, 15},
      {"negative time is ignored", {-1.0, f}, 1},
  };
  for (const Case& c : cases) {
    engine::render::FixedStepClock clock;
    int steps = 0;
    // One clock serves all frames of a case, so time left from one call counts in the next: two
    // half steps make one whole step.
    for (double t : c.frames) steps += clock.advance(t);
    EXPECT_EQ(steps, c.steps) << c.name;
    // A remainder of a full step or more would mean that a step was owed but not handed out.
    EXPECT_LT(clock.leftover(), f) << c.name;
  }
}

// The offset is zero before the first start and again exactly at kDuration after it, so the end of
// the interval is already still; 0.02 s in, it must be visible.
TEST(ViewShakeTest, ShakesBrieflyAfterEachStart) {
  engine::render::ViewShake shake;
  EXPECT_EQ(shake.offset(0.0, 960), engine::Vec2(0));
  shake.start(10.0);
  EXPECT_GT(glm::length(shake.offset(10.02, 960)), 1.0f);
  EXPECT_EQ(shake.offset(10.0 + engine::render::ViewShake::kDuration, 960), engine::Vec2(0));
}

}  // namespace

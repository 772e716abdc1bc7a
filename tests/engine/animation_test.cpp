// Keyframed transform tracks played by the Animator, described in scene files.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/harness.h"
#include "engine/media.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

using engine::Animator;
using engine::Harness;
using engine::Object;
using engine::Vec3;
using nlohmann::json;

namespace {

struct Animation : ::testing::Test {
  Harness h;
  engine::Scene* scene = nullptr;

  void SetUp() override {
    engine::registerMediaTypes(engine::TypeRegistry::instance());
    scene = &h.runtime().newScene();
  }
  // A car whose Body child rises 2 units, turns 90 degrees and doubles in size over 1 s.
  Object& car(json animator = json::object()) {
    // The caller passes only the fields it wants to change, such as loop or speed. Tracks of its
    // own replace all three default ones.
    animator["type"] = "Animator";
    if (!animator.contains("tracks"))
      animator["tracks"] = json::parse(R"([
        {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]},
        {"path": "Body", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 90, 0]]},
        {"path": "Body", "property": "scale", "keys": [[0, 1, 1, 1], [1, 2, 2, 2]]}
      ])");
    return load({{"name", "Car"}, {"components", json::array({animator})}, {"children", json::array({{{"name", "Body"}}})}});
  }
  Object& load(const json& object) {
    engine::SceneLoader loader(h.runtime());
    return loader.instantiateJson(object, "test", *scene);
  }
  static float bodyY(Object& car) { return car.find("Body")->transform().localPosition().y; }
};

TEST_F(Animation, TracksBlendPositionRotationAndScale) {
  Object& c = car();
  // 60 frames make a second, so 30 frames reach 0.5 s, halfway between the keys: height 1 of 2, 45
  // of 90 degrees, scale 1.5 between 1 and 2.
  h.stepFrames(30);
  const auto& t = c.find("Body")->transform();
  EXPECT_NEAR(t.localPosition().y, 1.0f, 1e-4);
  // Multiplying by the inverse of the expected rotation leaves only the difference, whose angle
  // must be close to 0.
  EXPECT_NEAR(glm::angle(t.localRotation() * glm::inverse(engine::fromEulerDegrees({0, 45, 0}))), 0.0f, 1e-3);
  EXPECT_NEAR(t.localScale().x, 1.5f, 1e-4);
  EXPECT_EQ(c.transform().localPosition(), Vec3(0)) << "only the track's target moves";
}

TEST_F(Animation, TimeRunsByScaledFrameTimeTimesSpeedAndLoopsOrHolds) {
  struct Case {
    bool loop;
    float speed, timeScale;
    int frames;
    float y;
  };
  // The track position is frames / 60 * timeScale * speed, and y is twice that. The fourth row
  // reaches -0.25 s, which wraps to 0.75 s and gives 1.5.
  const Case cases[] = {
      {false, 1, 1, 75, 2.0f},    // 1.25 s: held at the end
      {true, 1, 1, 75, 0.5f},     // 1.25 s: wrapped to 0.25 s
      {true, 2, 1, 15, 1.0f},     // 0.25 s at double speed
      {true, -1, 1, 15, 1.5f},    // backwards from 0 wraps to 0.75 s
      {false, 1, 0.5f, 60, 1.0f}, // 1 s of frames at half time
      {false, 1, 0, 60, 0.0f},    // time stands still
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << k.loop << ", speed " << k.speed << ", time scale " << k.timeScale);
    // The runtime is shared by all cases and keeps its time scale, so each case sets its own.
    h.runtime().setTimeScale(k.timeScale);
    Object& c = car({{"loop", k.loop}, {"speed", k.speed}});
    h.stepFrames(k.frames);
    EXPECT_NEAR(bodyY(c), k.y, 1e-3);
    // Only a track that does not loop and has reached its end counts as finished; among the rows
    // that is the first, the one with y at 2.
    EXPECT_EQ(c.require<Animator>().finished(), !k.loop && k.y == 2.0f);
    h.runtime().destroy(c);
  }
}

TEST_F(Animation, DisabledAnimatorHoldsItsPoseAndCarriesOnWhenEnabled) {
  Object& c = car();
  auto& a = c.require<Animator>();
  h.stepFrames(15);
  a.setEnabled(false);
  const float held = bodyY(c);
  h.stepFrames(30);
  // Exact equality is intended: a disabled animator must not write the pose at all.
  EXPECT_EQ(bodyY(c), held);
  a.setEnabled(true);
  h.stepFrames(15);
  // Only the 15 + 15 enabled frames count, which is 0.5 s and y = 1. Had time run on while
  // disabled, 60 frames would have brought the body to 2.
  EXPECT_NEAR(bodyY(c), 1.0f, 1e-4);
}

TEST_F(Animation, MissingTargetIsReportedOnceAndOtherTracksPlay) {
  Object& c = car({{"tracks", json::parse(R"([
    {"path": "Wheel", "property": "position", "keys": [[0, 0, 0, 0], [1, 5, 5, 5]]},
    {"path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}])")}});
  h.stepFrames(30);
  const auto lines = h.console().texts();
  // The target is missing in all 30 frames, so a count of 1 shows that the report is not repeated
  // for each frame.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("'Wheel'") != std::string::npos; }), 1)
      << testing::PrintToString(lines);
  EXPECT_NEAR(bodyY(c), 1.0f, 1e-4);
}

TEST_F(Animation, BadTracksAreLoadErrors) {
  // Each track has one defect. Those about key values leave out path and property, so these
  // omissions must not be reported in their place.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"property": "colour", "keys": []})", "unknown animated property 'colour'"},
      {R"({"keys": [[0, 1, 2]]})", "keys[0]: expected [time, x, y, z]"},
      {R"({"keys": [[1, 0, 0, 0], [0.5, 0, 0, 0]]})", "keys[1]: key times must ascend"},
      {R"({"keys": [[-1, 0, 0, 0]]})", "keys[0]: time must be 0 or more"},
      {R"({"path": "Body"})", "track without \"keys\""},
      {R"({"keys": [], "curve": "ease"})", "unknown track key 'curve'"},
  };
  for (auto& [track, message] : bad) {
    try {
      car({{"tracks", json::array({json::parse(track)})}});
      ADD_FAILURE() << "loaded " << track;
    } catch (const engine::SceneError& e) {
      // A substring is enough, so the error may also say where in the scene the track stands.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace

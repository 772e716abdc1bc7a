// Particle effect simulation: emission, expiry, stopping, time scale and determinism.
#include <gtest/gtest.h>

#include "engine/harness.h"
#include "engine/media.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

using engine::Harness;
using engine::Object;
using engine::ParticleEffect;
using engine::Vec3;
using nlohmann::json;

namespace {

// Confetti as a scene writes it: a burst of 40 thrown straight up from a raised emitter.
const char* kConfetti = R"({
  "name": "Confetti", "position": [1, 2, 3],
  "components": [{"type": "ParticleEffect", "burst": 40, "lifetime": 0.5, "duration": 0,
                  "speed": [4, 4], "spread": 0, "gravity": [0, -10, 0],
                  "colors": ["#ff0000", "#00ff00"], "size": 0.2, "seed": 7}]
})";

// Each test gets a new harness and an empty scene. Effects are loaded from JSON as a scene file
// would do it, so the loader's property handling is exercised too.
struct Particles : ::testing::Test {
  Harness h;
  engine::Scene* scene = nullptr;

  void SetUp() override {
    // Has to come before any load, since the loader finds "ParticleEffect" by its registered name.
    engine::registerMediaTypes(engine::TypeRegistry::instance());
    scene = &h.runtime().newScene();
  }
  // Overrides replace whole keys of the first component and leave the others as written: {"rate",
  // 60} keeps the burst of 40. The reference returned is to a component living in the scene.
  ParticleEffect& load(const std::string& text, json overrides = json::object()) {
    json j = json::parse(text);
    j["components"][0].update(overrides);
    engine::SceneLoader loader(h.runtime());
    return loader.instantiateJson(j, "test", *scene).require<ParticleEffect>();
  }
};

TEST_F(Particles, BurstStartsAtTheEmitterAndFlies) {
  ParticleEffect& fx = load(kConfetti);
  ASSERT_EQ(fx.particleCount(), 40u) << "played on awake, the burst is out at once";
  EXPECT_FALSE(fx.isPlaying()) << "a zero-length cycle is the burst alone";
  for (auto& p : fx.particles()) {
    EXPECT_EQ(p.position, Vec3(1, 2, 3));
    EXPECT_EQ(p.size, 0.2f);
    EXPECT_TRUE(p.color == engine::Color(1, 0, 0, 1) || p.color == engine::Color(0, 1, 0, 1));
  }
  // 15 frames at 60 per second are 0.25 s. The speed falls from 4 to 4 - 10 x 0.25 = 1.5, and the
  // height is about 2 + 1 - 0.31 = 2.69, so the bound of 2.5 tolerates the error of stepping by
  // frames.
  h.stepFrames(15);
  const auto& p = fx.particles().front();
  EXPECT_NEAR(p.velocity.y, 4 - 10 * 0.25f, 1e-4);
  EXPECT_GT(p.position.y, 2.5f);
  EXPECT_NEAR(p.position.x, 1, 1e-5);
}

TEST_F(Particles, ParticlesExpireAfterTheirLifetime) {
  ParticleEffect& fx = load(kConfetti);
  // The lifetime of 0.5 s is 30 frames. Checking at 28 and 31 keeps clear of the exact frame,
  // where rounding could decide.
  h.stepFrames(28);
  EXPECT_EQ(fx.particleCount(), 40u);
  h.stepFrames(3);
  EXPECT_EQ(fx.particleCount(), 0u);
  EXPECT_FALSE(fx.isAlive());
}

TEST_F(Particles, RateEmissionOverCyclesUpToTheCap) {
  struct Case {
    bool loop;
    int maxParticles;
    size_t live;  // after 1.75 s, lifetime 10 s
    bool playing;
  };
  const Case cases[] = {
      {false, 500, 5 + 30, false},       // one 1 s cycle: burst + 30/s
      {true, 500, 5 + 30 + 5 + 22, true},  // a second cycle with its own burst, 0.75 s in
      {true, 25, 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", max " << c.maxParticles);
    // The 10 s lifetime outlasts the run, so nothing expires and the count is everything emitted.
    // For the second case that is 5 + 30 in the first cycle, then 5 + 22 from 0.75 x 30 = 22.5, as
    // only whole particles appear.
    ParticleEffect& fx = load(kConfetti, {{"burst", 5}, {"rate", 30}, {"duration", 1}, {"lifetime", 10},
                                          {"loop", c.loop}, {"maxParticles", c.maxParticles}});
    h.stepFrames(105);
    EXPECT_EQ(fx.particleCount(), c.live);
    EXPECT_EQ(fx.isPlaying(), c.playing);
    // Effects from earlier cases stay in the same scene, so each is silenced before the next one
    // is loaded.
    fx.stop();
    fx.clear();
  }
}

TEST_F(Particles, StopLetsParticlesPlayOutClearRemovesThem) {
  ParticleEffect& fx = load(kConfetti, {{"rate", 60}, {"duration", 5}, {"lifetime", 10}});
  h.stepFrames(30);
  // Taken before stop(), with the 5 s cycle still running, so an effect that went on emitting
  // would raise the count.
  const size_t n = fx.particleCount();
  fx.stop();
  const float y = fx.particles().back().position.y;
  h.stepFrames(30);
  EXPECT_EQ(fx.particleCount(), n) << "no new particles";
  EXPECT_NE(fx.particles().back().position.y, y) << "the live ones keep moving";
  fx.clear();
  EXPECT_EQ(fx.particleCount(), 0u);
  // Playing again starts a new cycle, whose burst is out before any frame is stepped.
  fx.play();
  EXPECT_EQ(fx.particleCount(), 40u);
  fx.object().setActive(false);
  EXPECT_EQ(fx.particleCount(), 0u) << "switching the object off clears it";
}

TEST_F(Particles, TimeScaleZeroFreezesTheSimulation) {
  ParticleEffect& fx = load(kConfetti, {{"rate", 60}, {"duration", 5}});
  h.stepFrames(10);
  // auto drops the reference, so this is a copy. Bound by reference, it would compare the live
  // particles with themselves.
  const auto before = fx.particles();
  h.runtime().setTimeScale(0);
  h.stepFrames(30);
  ASSERT_EQ(fx.particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(fx.particles()[i].position, before[i].position);
    EXPECT_EQ(fx.particles()[i].age, before[i].age);
  }
}

TEST_F(Particles, SameSeedAndFramesGiveTheSameParticles) {
  const json wide = {{"spread", 180}, {"speed", {1, 6}}, {"rate", 50}, {"duration", 2}, {"lifetime", 3}};
  ParticleEffect& a = load(kConfetti, wide);
  // A second harness with its own runtime and scene, so equal results must come from the seed and
  // the frame count and not from shared state.
  Harness other;
  engine::SceneLoader loader(other.runtime());
  json j = json::parse(kConfetti);
  j["components"][0].update(wide);
  auto& b = loader.instantiateJson(j, "test", other.runtime().newScene()).require<ParticleEffect>();
  h.stepFrames(45);
  other.stepFrames(45);
  ASSERT_EQ(a.particleCount(), b.particleCount());
  for (size_t i = 0; i < a.particleCount(); ++i) {
    // Compared exactly, without a tolerance: the same steps in the same order have to give the
    // same bits.
    EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
    EXPECT_EQ(a.particles()[i].color, b.particles()[i].color);
  }
  // Guards the test itself: if the random ranges were ignored, both runs would match trivially.
  EXPECT_NE(a.particles()[0].velocity, a.particles()[1].velocity) << "spread and speed range do vary";
}

}  // namespace

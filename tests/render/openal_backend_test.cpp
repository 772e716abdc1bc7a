// The OpenAL backend hands volume, pitch and loop to the device and holds voices at pitch 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/openal_backend.h"

namespace {

std::shared_ptr<engine::AudioClip> tone() {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "tone";
  clip->samples.assign(22050, 0.25f);
  return clip;
}

TEST(OpenAlBackendTest, DeviceKeepsVolumePitchAndLoopAndPitchZeroHolds) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // a null device where there is no sound card
  auto backend = engine::render::OpenAlBackend::open(nullptr);
  if (!backend) GTEST_SKIP() << "no OpenAL device";
  auto clip = tone();

  engine::VoiceParams p;
  p.volume = 0.3f;
  p.pitch = 1.5f;
  p.loop = true;
  engine::VoiceId id = backend->start(clip, p);
  ASSERT_NE(id, 0u);
  auto seen = backend->deviceParams(id);
  ASSERT_TRUE(seen);
  EXPECT_FLOAT_EQ(seen->volume, 0.3f);
  EXPECT_FLOAT_EQ(seen->pitch, 1.5f);
  EXPECT_TRUE(seen->loop);
  EXPECT_FALSE(seen->paused);

  p.pitch = 0;  // invalid for OpenAL: the voice pauses, keeping a valid pitch
  backend->update(id, p);
  seen = backend->deviceParams(id);
  EXPECT_TRUE(seen->paused);
  EXPECT_GT(seen->pitch, 0.0f);
  EXPECT_FALSE(backend->finished(id));

  p.pitch = 0.5f;
  p.volume = 2.0f;  // beyond 1: clamped
  backend->update(id, p);
  seen = backend->deviceParams(id);
  EXPECT_FALSE(seen->paused);
  EXPECT_FLOAT_EQ(seen->pitch, 0.5f);
  EXPECT_FLOAT_EQ(seen->volume, 1.0f);

  backend->stop(id);
  EXPECT_FALSE(backend->deviceParams(id));
  EXPECT_TRUE(backend->finished(id));
  EXPECT_EQ(backend->start(nullptr, p), 0u);
}

}  // namespace

// The game's own sounds: synthesised, added to every runtime's clip library by the start-up.
#include <gtest/gtest.h>

#include <cmath>

#include "app/lib/game_sounds.h"
#include "app/lib/startup.h"
#include "engine/harness.h"

namespace {

// Builds the clips a second time with makeBuiltinClips and compares them sample by sample with
// what the runtime's library returns. Index i ties a name to its clip, so builtinClipNames and
// makeBuiltinClips must keep the same order.
TEST(GameSounds, BuiltinClipsAreAudibleBoundedDeterministicAndLoopsHaveNoSeam) {
  app::registerAllTypes();  // adds the game's clips to every runtime
  engine::Harness h;
  auto& library = h.runtime().system<engine::AudioSystem>().clips();
  const auto again = app::makeBuiltinClips();
  ASSERT_EQ(again.size(), app::builtinClipNames().size());
  for (size_t i = 0; i < again.size(); ++i) {
    const std::string& name = app::builtinClipNames()[i];
    SCOPED_TRACE(name);
    auto clip = library.find(name);
    ASSERT_NE(clip, nullptr) << "every runtime resolves the built-in names";
    clip->ready();  // the songs are made when first played
    ASSERT_FALSE(clip->samples.empty());
    EXPECT_EQ(clip->sampleRate, app::kSynthSampleRate);
    EXPECT_EQ(clip->samples, again[i]->samples) << "made the same way every time";
    double energy = 0, maxStep = 0;
    for (size_t k = 0; k < clip->samples.size(); ++k) {
      const float x = clip->samples[k];
      ASSERT_TRUE(std::isfinite(x) && std::abs(x) <= 1.0f) << "sample " << k << " = " << x;
      energy += double(x) * x;
      // The first sample has no predecessor, so steps are measured from k = 1. The largest one is
      // the yardstick for the loop point below.
      if (k) maxStep = std::max(maxStep, double(std::abs(x - clip->samples[k - 1])));
    }
    // Root mean square, not peak: a steady sine of amplitude 0.1 gives about 0.07 and passes, one
    // of 0.02 gives about 0.014 and fails.
    EXPECT_GT(std::sqrt(energy / clip->samples.size()), 0.02) << "audible";
    if (name == "engine" || name.rfind("music_", 0) == 0) {
      EXPECT_LE(std::abs(clip->samples.back() - clip->samples.front()), maxStep) << "the loop point is no jump";
    }
  }
}

}  // namespace

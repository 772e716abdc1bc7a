// Audio sources on the silent backend and clip names in scene files. (The game's own clips are
// tested with the app: tests/app/game_sounds_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>

#include "engine/harness.h"
#include "engine/media.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Harness;
using engine::Object;
using engine::Runtime;

namespace {

// Expected positions below are written as frame counts times this step. The 0.5 s beep lasts 30
// frames, so one step is 1/60 s.
constexpr double kFrame = Runtime::kFixedDelta;

// A game component holding a clip list, the way scenes write "audioClips": ["engine", "hit"].
struct ClipUser : engine::Behaviour {
  // Holds shared pointers, so a loaded list can be compared by identity with the clips in the
  // library.
  std::vector<std::shared_ptr<AudioClip>> audioClips;
};

// Each test gets a new fixture, and with it a new runtime, clip library and scene. The type
// registry is a process-wide singleton instead, so SetUp repeats the same registrations there
// before each test.
struct Audio : ::testing::Test {
  Harness h;
  engine::Scene* scene = nullptr;
  std::shared_ptr<AudioClip> beep;  // 0.5 s: 30 frames

  void SetUp() override {
    engine::registerMediaTypes(engine::TypeRegistry::instance());
    // Must run before load() meets a component of type "TestClipUser"; the field name given here
    // is the key used in the JSON.
    engine::TypeRegistry::instance().add<ClipUser>("TestClipUser").field("audioClips", &ClipUser::audioClips);
    scene = &h.runtime().newScene();
    beep = std::make_shared<AudioClip>();
    beep->name = "beep";
    beep->sampleRate = 1000;
    // 500 samples at 1000 per second give the 0.5 s that the end and wrap tests count on.
    beep->samples.assign(500, 0.25f);
    system().clips().add(beep);
    // Stand-ins under names a game's scenes use; the engine holds no clip of its own.
    for (const char* name : {"engine", "hit"}) {
      // A copy under its own pointer, so a lookup that returned the wrong clip would fail the
      // identity checks in SceneFilesNameClips.
      auto clip = std::make_shared<AudioClip>(*beep);
      clip->name = name;
      system().clips().add(clip);
    }
  }
  AudioSystem& system() { return h.runtime().system<AudioSystem>(); }
  // The clip is assigned after add(), when the source has already woken without one, so tests
  // using this helper start playback themselves.
  AudioSource& source(bool loop = false) {
    Object& o = scene->create("Speaker");
    auto& s = o.add<AudioSource>();
    s.clip = beep;
    s.loop = loop;
    return s;
  }
  // Shows what the backend was told, as opposed to what the source reports. The reference cast
  // throws std::bad_cast for another kind of backend, which is why the CountingBackend test asks
  // its inner backend directly.
  const engine::SilentAudioBackend::Voice* voiceOf(const AudioSource& s) {
    return dynamic_cast<engine::SilentAudioBackend&>(system().backend()).voice(s.voiceId());
  }
  Object& load(const nlohmann::json& object) {
    engine::SceneLoader loader(h.runtime());
    return loader.instantiateJson(object, "test", *scene);
  }
};

TEST_F(Audio, AClipWithARecipeIsMadeWhenFirstPlayedAndOnlyThen) {
  int made = 0;
  auto song = std::make_shared<AudioClip>();
  song->name = "song";
  song->sampleRate = 1000;
  song->recipe = [&made] {
    ++made;
    return std::vector<float>(2000, 0.1f);
  };
  AudioSource& s = source();
  s.clip = song;
  // A frame passes with the clip already assigned, so neither the assignment nor an update may run
  // the recipe.
  h.stepFrames(1);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(song->samples.empty());
  s.play();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(song->samples.size(), 2000u);
  ASSERT_NE(voiceOf(s), nullptr) << "it plays at once";
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  s.play();
  EXPECT_EQ(made, 1) << "made once";
}

TEST_F(Audio, PlayStopAndPause) {
  AudioSource& s = source();
  EXPECT_FALSE(s.isPlaying()) << "added in code, it had no clip yet when it woke";
  s.play();
  EXPECT_TRUE(s.isPlaying());
  h.stepFrames(6);
  EXPECT_NEAR(s.time(), 6 * kFrame, 1e-6);

  // Paused at 6 frames (0.1 s), held for 6 more, then resumed for 3: the position ends at 9
  // frames, not 15.
  s.pause();
  h.stepFrames(6);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  EXPECT_NEAR(s.time(), 6 * kFrame, 1e-6) << "paused holds the position";
  s.resume();
  h.stepFrames(3);
  EXPECT_NEAR(s.time(), 9 * kFrame, 1e-6);

  s.play();
  EXPECT_NEAR(s.time(), 0, 1e-9) << "play restarts";
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
  // Also shows that the restart above left no earlier voice behind.
  EXPECT_EQ(system().voiceCount(), 0u);
}

// A window in the background holds every voice where it is; back on screen the sounds carry on,
// and one the game had paused stays paused.
TEST_F(Audio, SuspendHoldsEveryVoiceAndResumeKeepsTheGamesOwnPause) {
  AudioSource& music = source(true);
  AudioSource& paused = source(true);
  music.play();
  paused.play();
  h.stepFrames(6);
  // Paused before the suspension, so lifting the suspension has to tell the game's own pause from
  // the system's.
  paused.pause();
  system().setSuspended(true);
  EXPECT_TRUE(voiceOf(music)->params.paused);
  h.stepFrames(6);
  EXPECT_NEAR(music.time(), 6 * kFrame, 1e-6);
  EXPECT_TRUE(voiceOf(music)->params.paused) << "frames run while suspended do not wake it";
  EXPECT_TRUE(music.isPlaying()) << "to the game it still plays";

  system().setSuspended(false);
  h.stepFrames(3);
  // 6 frames before and 3 after; the 6 run while suspended add nothing.
  EXPECT_NEAR(music.time(), 9 * kFrame, 1e-6);
  EXPECT_TRUE(paused.isPaused());
  EXPECT_NEAR(paused.time(), 6 * kFrame, 1e-6);
}

TEST_F(Audio, NonLoopingClipEndsAfterItsLengthLoopingOneWraps) {
  AudioSource& once = source(false);
  AudioSource& looped = source(true);
  once.play();
  looped.play();
  // 28 frames is just short of the 30-frame clip, and 3 more make 31. Checking one frame past the
  // end keeps rounding at exactly 30 from deciding the result.
  h.stepFrames(28);
  EXPECT_TRUE(once.isPlaying());
  h.stepFrames(3);
  EXPECT_FALSE(once.isPlaying()) << "0.5 s clip after 31 frames";
  EXPECT_EQ(once.time(), 0);
  EXPECT_EQ(system().voiceCount(), 1u) << "the ended voice is given back";
  h.stepFrames(14);
  EXPECT_TRUE(looped.isPlaying());
  // 28 + 3 + 14 = 45 frames, or 0.75 s; less one 0.5 s pass leaves 0.25 s.
  EXPECT_NEAR(looped.time(), 45 * kFrame - 0.5, 1e-5);
}

TEST_F(Audio, PositionAdvancesByRealFrameTimeTimesPitch) {
  struct Case {
    float timeScale, pitch;
    double expected;  // seconds after 12 frames
  };
  // Time scale 0 still expects 12 frames (0.2 s), as sound follows real time. Pitch 0.5 halves
  // that to 0.1 s, and a negative pitch stands still like 0. No case reaches the clip's 0.5 s end.
  const Case cases[] = {{1, 1, 12 * kFrame}, {0, 1, 12 * kFrame}, {1, 0.5f, 6 * kFrame}, {1, 0, 0}, {1, -2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
    // Set for each case because all cases share one runtime; otherwise the 0 of the second case
    // would carry over.
    h.runtime().setTimeScale(c.timeScale);
    AudioSource& s = source();
    s.pitch = c.pitch;
    s.play();
    h.stepFrames(12);
    EXPECT_NEAR(s.time(), c.expected, 1e-6);
    EXPECT_TRUE(s.isPlaying()) << "pitch 0 stands still without ending";
    s.stop();
  }
}

TEST_F(Audio, GameValuesReachTheVoiceAndStayAsSet) {
  AudioSource& s = source();
  s.play();
  // A wind-down: game code lowers pitch a little every frame.
  for (int i = 0; i < 10; ++i) {
    // Ten steps of 0.05 bring the pitch from 1 to 0.5. Repeated float subtraction rounds, so the
    // source is checked with a tolerance, while the voice must match the source exactly.
    s.pitch -= 0.05f;
    h.stepFrames(1);
  }
  s.volume = 1.5f;
  h.stepFrames(1);
  // The pointer is read again after the mute, so that change must reach this same voice and not a
  // replacement.
  const auto* v = voiceOf(s);
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(s.pitch, 0.5f, 1e-5);
  EXPECT_EQ(v->params.pitch, s.pitch);
  EXPECT_FLOAT_EQ(s.volume, 1.5f) << "the source keeps what the game wrote";
  EXPECT_FLOAT_EQ(v->params.volume, 1.0f) << "the voice gets it clamped";
  s.mute = true;
  h.stepFrames(1);
  EXPECT_FLOAT_EQ(v->params.volume, 0.0f);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Audio, DeactivationStopsAndPlayOnAwakeStartsAgain) {
  Object& o = load({{"name", "Music"},
                    {"components", {{{"type", "AudioSource"}, {"clip", "beep"}, {"loop", true}, {"volume", 0.4}}}}});
  auto& s = o.require<AudioSource>();
  EXPECT_TRUE(s.isPlaying()) << "playOnAwake is on by default";
  h.stepFrames(10);
  // Takes effect inside the call: the checks follow with no frame in between.
  o.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(system().voiceCount(), 0u);
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  // Starts over from 0 and does not continue from the 10 frames played before.
  EXPECT_EQ(s.time(), 0);
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_FALSE(s.isPlaying()) << "a disabled source does not play";
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  h.runtime().destroy(o);
  // destroy() is carried out at the end of a frame, so one has to run before the voice count is
  // checked.
  h.stepFrames(1);
  EXPECT_EQ(system().voiceCount(), 0u);
}

// The silent backend, counting the parameter changes it is given.
struct CountingBackend final : engine::AudioBackend {
  // Does the actual voice bookkeeping, so sources behave as on the plain silent backend.
  engine::SilentAudioBackend inner;
  // Counts update() calls alone; the parameters a voice begins with arrive through start() and are
  // not counted.
  int updates = 0;
  engine::VoiceId start(std::shared_ptr<const AudioClip> clip, const engine::VoiceParams& p, double at) override {
    return inner.start(std::move(clip), p, at);
  }
  void update(engine::VoiceId v, const engine::VoiceParams& p) override {
    ++updates;
    inner.update(v, p);
  }
  void stop(engine::VoiceId v) override { inner.stop(v); }
  double position(engine::VoiceId v) const override { return inner.position(v); }
  bool finished(engine::VoiceId v) const override { return inner.finished(v); }
  void tick(double seconds) override { inner.tick(seconds); }
};

TEST_F(Audio, OnlyChangedValuesReachTheBackend) {
  auto owned = std::make_unique<CountingBackend>();
  // Taken before the pointer is moved into the system, which owns the backend from then on. It is
  // not used after the second setBackend() below.
  CountingBackend& backend = *owned;
  system().setBackend(std::move(owned));
  AudioSource& s = source(true);
  s.play();
  h.stepFrames(1);
  // Read after one frame, so an update belonging to the start does not count against the quiet
  // frames.
  const int afterStart = backend.updates;
  h.stepFrames(20);
  EXPECT_EQ(backend.updates, afterStart) << "nothing changed";
  s.pitch = 0.5f;
  h.stepFrames(3);
  // One change followed by three frames gives one update, not three.
  EXPECT_EQ(backend.updates, afterStart + 1);
  EXPECT_EQ(backend.inner.voice(s.voiceId())->params.pitch, 0.5f);

  // A backend taking over gets the values as the game wrote them, then clamped the next frame.
  s.volume = 3.0f;
  h.stepFrames(1);
  auto next = std::make_unique<engine::SilentAudioBackend>();
  engine::SilentAudioBackend& other = *next;
  system().setBackend(std::move(next));
  // The source has not changed since the last frame, so skipping the update because 1.0 was
  // already sent to the old backend would leave the new one at 3.0.
  h.stepFrames(1);
  EXPECT_FLOAT_EQ(other.voice(s.voiceId())->params.volume, 1.0f);
}

TEST_F(Audio, NewBackendCarriesOnFromTheSamePosition) {
  AudioSource& s = source();
  s.play();
  h.stepFrames(12);
  system().setBackend(std::make_unique<engine::SilentAudioBackend>());
  EXPECT_TRUE(s.isPlaying());
  // Checked before another frame runs, so the new voice must begin at 0.2 s rather than catch up
  // later.
  EXPECT_NEAR(s.time(), 12 * kFrame, 1e-6);
  h.stepFrames(6);
  EXPECT_NEAR(s.time(), 18 * kFrame, 1e-6);
}

TEST_F(Audio, SceneFilesNameClips) {
  Object& o = load({{"name", "Car"},
                    {"components",
                     {{{"type", "TestClipUser"}, {"audioClips", {"engine", "hit", "beep"}}},
                      {{"type", "AudioSource"}, {"clip", nullptr}}}}});
  auto& user = o.require<ClipUser>();
  ASSERT_EQ(user.audioClips.size(), 3u);
  // Compares pointers: the scene shares the library's clip and does not get its own copy.
  EXPECT_EQ(user.audioClips[0], system().clips().find("engine"));
  EXPECT_EQ(user.audioClips[2], beep);
  // An explicit null is accepted and leaves the source without a clip, unlike the number 3 in the
  // bad cases.
  EXPECT_EQ(o.require<AudioSource>().clip, nullptr);

  const std::pair<nlohmann::json, std::string> bad[] = {
      {{{"type", "AudioSource"}, {"clip", "nope"}}, "unknown audio clip 'nope'"},
      {{{"type", "TestClipUser"}, {"audioClips", {"hit", "gone"}}}, "[1]: unknown audio clip 'gone'"},
      {{{"type", "AudioSource"}, {"clip", 3}}, "expected an audio clip name"},
  };
  for (auto& [component, message] : bad) {
    try {
      // json::array makes the one component a list of one; plain braces around a single JSON value
      // may be taken as a copy of it.
      load({{"name", "Bad"}, {"components", nlohmann::json::array({component})}});
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "loaded " << component.dump();
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace

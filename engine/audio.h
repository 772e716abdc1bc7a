#pragma once
// Sound: clips, the clip library, audio sources and the backend that plays their voices.
//
// An AudioSource asks the runtime's AudioSystem for a voice when it plays. Once a frame, in the
// late phase, the system pushes each playing source's volume, pitch and loop flag to its voice,
// lets the backend advance by the frame's real (unscaled) time, and retires voices that ended.
// The default backend is silent: it keeps the full playback state, so headless runs see the same
// positions and endings a device would. The window swaps in a device backend with setBackend().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/field_codec.h"
#include "engine/ref.h"
#include "engine/runtime.h"

namespace engine {

class TypeRegistry;

/// Mono PCM samples in -1..1. Treated as immutable once registered: sources and voices share it.
/// A clip with a recipe (a long song) has no samples until it is first played (ready()).
struct AudioClip {
  std::string name;
  std::vector<float> samples;
  int sampleRate = 22050;
  std::function<std::vector<float>()> recipe;

  /// Makes the samples from the recipe, once (on the main thread, where voices start).
  void ready() {
    if (!recipe) return;
    samples = recipe();
    recipe = nullptr;
  }

  /// Seconds of sound; 0 for an empty clip or a non-positive sample rate.
  double lengthSeconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
  }
};

/// Clips by name. A new library already holds the clips the game added with addDefaultClips.
class AudioClipLibrary {
 public:
  AudioClipLibrary();

  /// Registers a clip under its name, replacing any clip of that name. Null is ignored.
  void add(std::shared_ptr<AudioClip> clip);
  /// The clip of that name, or null.
  std::shared_ptr<AudioClip> find(const std::string& name) const;
  bool contains(const std::string& name) const { return clips_.count(name) != 0; }
  /// Names in alphabetical order.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

/// Fills every clip library made from now on with a game's own clips (the programs add theirs with
/// their types, at start-up). Adding the same function again does nothing. Main thread.
void addDefaultClips(void (*fill)(AudioClipLibrary& library));

/// A voice handle of a backend; 0 is never a live voice.
using VoiceId = uint32_t;

struct VoiceParams {
  float volume = 1;  ///< 0..1
  float pitch = 1;   ///< playback speed factor; 0 holds the position without ending the voice
  bool loop = false;
  bool paused = false;
  bool operator==(const VoiceParams&) const = default;
};

/// Plays voices. Called on the main thread only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts a voice `offsetSeconds` into the clip. Returns 0 when it cannot (null or empty clip).
  virtual VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double offsetSeconds = 0) = 0;
  /// New parameters for a live voice; unknown ids are ignored.
  virtual void update(VoiceId voice, const VoiceParams& params) = 0;
  /// Ends a voice and frees its id; unknown ids are ignored.
  virtual void stop(VoiceId voice) = 0;
  /// Seconds into the clip (wrapped for a looping voice); 0 for unknown ids.
  virtual double position(VoiceId voice) const = 0;
  /// A non-looping voice that played to its end; unknown ids count as finished.
  virtual bool finished(VoiceId voice) const = 0;
  /// Once a frame, after parameters were updated, with the frame's real time. A device backend
  /// may ignore it because its device keeps time.
  virtual void tick(double realSeconds) = 0;
};

/// A backend without sound that keeps every voice's state and advances it by time x pitch.
class SilentAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double position = 0;
    bool finished = false;
  };

  VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double offsetSeconds = 0) override;
  void update(VoiceId voice, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  double position(VoiceId voice) const override;
  bool finished(VoiceId voice) const override;
  void tick(double realSeconds) override;

  /// The state of a live voice, or null.
  const Voice* voice(VoiceId id) const;
  size_t voiceCount() const { return voices_.size(); }

 private:
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
};

class AudioSource;

/// The runtime's audio subsystem: runtime.system<AudioSystem>().
class AudioSystem final : public FrameSystem {
 public:
  explicit AudioSystem(Runtime& rt);
  ~AudioSystem() override;

  AudioClipLibrary& clips() { return clips_; }
  AudioBackend& backend() { return *backend_; }
  /// Replaces the backend; voices playing now continue in the new one from their positions.
  /// Null restores a silent backend.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  /// Voices the system holds for sources (playing or paused).
  size_t voiceCount() const { return voices_.size(); }

  /// Holds every voice where it is (a window put in the background) and lets them carry on again;
  /// the sources' own play and pause state stays as it was.
  void setSuspended(bool suspended);
  bool suspended() const { return suspended_; }

  void onLate(Runtime& rt) override;
  /// Every voice holds its place while the game has lost the focus.
  void onFocusChanged(Runtime& rt, bool lost) override;

 private:
  friend class AudioSource;
  struct Entry {
    Ref<AudioSource> source;
    VoiceId voice = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams sent;  ///< what the backend was last given for the voice
  };
  VoiceId startVoice(AudioSource& source, double offsetSeconds);
  void stopVoice(VoiceId voice);
  void pushParams(AudioSource& source, VoiceId voice);
  VoiceParams paramsOf(const AudioSource& source) const;
  /// Every voice gets its source's parameters again (after a change of suspension or focus).
  void refreshVoices();

  AudioClipLibrary clips_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Entry> voices_;
  bool suspended_ = false;
  bool focusLost_ = false;
};

/// A sound player on an object. Game code sets clip, volume and pitch freely; the values reach
/// the voice at the end of the frame.
class AudioSource final : public Behaviour {
 public:
  AudioSource() : Behaviour(NoFrameCalls{}) {}
  std::shared_ptr<AudioClip> clip;
  float volume = 1;  ///< clamped to 0..1 when applied
  float pitch = 1;   ///< negative values count as 0
  bool loop = false;
  /// Play whenever the source becomes active and enabled.
  bool playOnAwake = true;
  /// Plays on at volume 0.
  bool mute = false;

  /// Plays the clip from its start (restarting it when it plays or is paused). Does nothing
  /// without a clip or while the source is not active and enabled.
  void play();
  /// Ends playback; time() returns to 0.
  void stop();
  /// Holds playback at its position until resume() (or restarts with play()).
  void pause();
  void resume();
  /// Playing and not paused; false once a non-looping clip played to its end.
  bool isPlaying() const;
  bool isPaused() const { return voice_ != 0 && paused_; }
  /// Seconds into the clip; 0 when stopped.
  double time() const;
  /// The backend's voice while playing or paused; 0 otherwise.
  VoiceId voiceId() const { return voice_; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  friend class AudioSystem;
  AudioSystem& system() const;
  VoiceId voice_ = 0;
  bool paused_ = false;
};

/// Scene files name clips: "clip": "engine". Null clears the field; an unknown name is an error.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static void read(std::shared_ptr<AudioClip>& f, const nlohmann::json& j, FieldContext& ctx);
};

/// Registers "AudioSource" with its fields clip, volume, pitch, loop, playOnAwake, mute.
void registerAudioTypes(TypeRegistry& registry);

}  // namespace engine

/*
 * Keeps a library of named clips and plays them for sources through a replaceable backend. A
 * source asks AudioSystem for a voice, and the system keeps an entry with the clip and the
 * parameters last sent. Each late phase sends changed parameters, advances the backend, then
 * releases finished voices and clears their sources. Voice id 0 means "no voice" throughout. The
 * silent backend only tracks positions, so playback timing works without sound output.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"

namespace engine {

// ---- clip library

namespace {
// A function-local static is built on first use, so fills can be added during static
// initialisation of other source files.
std::vector<void (*)(AudioClipLibrary&)>& defaultClips() {
  static std::vector<void (*)(AudioClipLibrary&)> fills;
  return fills;
}
}  // namespace

void addDefaultClips(void (*fill)(AudioClipLibrary& library)) {
  auto& fills = defaultClips();
  // Null and repeated fills are ignored. A library runs the fills in its constructor, so one added
  // later does not reach libraries that already exist.
  if (fill && std::find(fills.begin(), fills.end(), fill) == fills.end()) fills.push_back(fill);
}

AudioClipLibrary::AudioClipLibrary() {
  for (auto fill : defaultClips()) fill(*this);
}

void AudioClipLibrary::add(std::shared_ptr<AudioClip> clip) {
  if (!clip) return;
  // Copied before the clip is moved from. A clip with the same name replaces the earlier one in
  // the library, while holders of the old shared pointer keep it.
  std::string name = clip->name;
  clips_[name] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClipLibrary::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClipLibrary::names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (auto& [n, _] : clips_) out.push_back(n);
  return out;
}

void FieldCodec<std::shared_ptr<AudioClip>>::read(std::shared_ptr<AudioClip>& f, const nlohmann::json& j, FieldContext& ctx) {
  // Null clears the clip, whereas an unknown name is an error, so a misspelt clip shows up when
  // the field is read.
  if (j.is_null()) {
    f.reset();
    return;
  }
  detail::expect(j.is_string(), "an audio clip name");
  std::string name = j.get<std::string>();
  auto clip = ctx.runtime().system<AudioSystem>().clips().find(name);
  if (!clip) throw FieldError("unknown audio clip '" + name + "'");
  f = std::move(clip);
}

// ---- silent backend

VoiceId SilentAudioBackend::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double offsetSeconds) {
  // Refusing empty clips also keeps a zero length out of the fmod in tick().
  if (!clip || clip->lengthSeconds() <= 0) return 0;
  VoiceId id = next_++;
  // When the counter wraps round it skips 0, which is reserved for "no voice".
  if (next_ == 0) next_ = 1;
  Voice v;
  // Must come before the clip is moved into the voice, since it still reads the length.
  v.position = std::clamp(offsetSeconds, 0.0, clip->lengthSeconds());
  v.clip = std::move(clip);
  v.params = params;
  voices_[id] = std::move(v);
  return id;
}

void SilentAudioBackend::update(VoiceId voice, const VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) it->second.params = params;
}

void SilentAudioBackend::stop(VoiceId voice) { voices_.erase(voice); }

double SilentAudioBackend::position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0 : it->second.position;
}

bool SilentAudioBackend::finished(VoiceId voice) const {
  auto it = voices_.find(voice);
  // An unknown or stopped voice counts as finished, so a stale id never reads as playing.
  return it == voices_.end() || it->second.finished;
}

void SilentAudioBackend::tick(double realSeconds) {
  for (auto& [id, v] : voices_) {
    if (v.finished || v.params.paused) continue;
    const double length = v.clip->lengthSeconds();
    // Pitch scales the speed: 0.5 s at pitch 2 advances 1 s. A negative pitch holds the position.
    v.position += realSeconds * std::max(0.0f, v.params.pitch);
    if (v.position < length) continue;
    if (v.params.loop) {
      // Keeps the overshoot, even across several loops: 2.3 s in a 1 s clip becomes 0.3 s.
      v.position = std::fmod(v.position, length);
    } else {
      // The voice stays at its end, marked finished, until its owner stops it.
      v.position = length;
      v.finished = true;
    }
  }
}

const SilentAudioBackend::Voice* SilentAudioBackend::voice(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

// ---- system

AudioSystem::AudioSystem(Runtime&) : backend_(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  for (auto& e : voices_) backend_->stop(e.voice);
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  // Carries each voice over at its current position, which has to be read before the old backend
  // stops it. The source receives the new id, since ids belong to the backend that issued them.
  for (auto& e : voices_) {
    double at = backend_->position(e.voice);
    backend_->stop(e.voice);
    VoiceParams params;
    if (AudioSource* s = e.source.get()) params = {s->volume, s->pitch, s->loop, s->paused_};
    e.voice = backend->start(e.clip, params, at);
    e.sent = params;  // the next frame's values follow if they differ (clamped, suspended)
    if (AudioSource* s = e.source.get()) s->voice_ = e.voice;
  }
  backend_ = std::move(backend);
  // Drops the voices that the new backend refused to start; their sources already hold 0.
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Entry& e) { return e.voice == 0; }), voices_.end());
}

VoiceId AudioSystem::startVoice(AudioSource& source, double offsetSeconds) {
  if (source.clip) source.clip->ready();
  VoiceId v = backend_->start(source.clip, {}, offsetSeconds);
  if (v == 0) return 0;
  // The entry must exist before pushParams(), which records the sent values in it.
  voices_.push_back({&source, v, source.clip, {}});
  pushParams(source, v);
  return v;
}

// Leaves the source's own id alone; AudioSource::stop() clears that after the call.
void AudioSystem::stopVoice(VoiceId voice) {
  if (voice == 0) return;
  backend_->stop(voice);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [voice](const Entry& e) { return e.voice == voice; }),
                voices_.end());
}

VoiceParams AudioSystem::paramsOf(const AudioSource& s) const {
  VoiceParams p;
  // A muted source plays on at volume 0, so its position keeps advancing.
  p.volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
  p.pitch = std::max(0.0f, s.pitch);
  p.loop = s.loop;
  // Three independent reasons to pause: ending a suspension does not resume a source that was
  // paused itself or while focus is still lost.
  p.paused = s.paused_ || suspended_ || focusLost_;
  return p;
}

void AudioSystem::pushParams(AudioSource& s, VoiceId voice) {
  const VoiceParams p = paramsOf(s);
  backend_->update(voice, p);
  for (auto& e : voices_)
    if (e.voice == voice) e.sent = p;
}

void AudioSystem::setSuspended(bool suspended) {
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  refreshVoices();
}

void AudioSystem::onFocusChanged(Runtime&, bool lost) {
  focusLost_ = lost;
  refreshVoices();
}

void AudioSystem::refreshVoices() {
  for (auto& e : voices_)
    if (AudioSource* s = e.source.get(); s && e.voice != 0) pushParams(*s, e.voice);
}

void AudioSystem::onLate(Runtime& rt) {
  // Sources gone without a deactivation call (there should be none) lose their voices here.
  // The frame's changes of volume, pitch and looping reach the voices; an unchanged voice is left.
  for (auto& e : voices_) {
    if (AudioSource* s = e.source.get()) {
      const VoiceParams p = paramsOf(*s);
      if (p == e.sent) continue;
      backend_->update(e.voice, p);
      e.sent = p;
    } else {
      backend_->stop(e.voice);
      // Marked with 0 rather than erased, because the loop is still walking the list; the erase at
      // the end removes it.
      e.voice = 0;
    }
  }
  // Unscaled time, so slowing or stopping game time does not slow the sounds.
  backend_->tick(rt.time().unscaledDeltaTime);
  for (auto& e : voices_) {
    if (e.voice == 0 || !backend_->finished(e.voice)) continue;
    backend_->stop(e.voice);
    if (AudioSource* s = e.source.get()) {
      // Clears the source as well, so it reads as stopped and a later pause() or resume() does
      // nothing.
      s->voice_ = 0;
      s->paused_ = false;
    }
    e.voice = 0;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Entry& e) { return e.voice == 0; }), voices_.end());
}

// ---- source

AudioSystem& AudioSource::system() const { return runtime().system<AudioSystem>(); }

void AudioSource::play() {
  if (!activeAndEnabled()) return;
  // Gives a source at most one voice: playing again restarts from the beginning and clears a
  // pause. It comes before the clip check, so playing with no clip still ends the old sound.
  stop();
  if (!clip) return;
  voice_ = system().startVoice(*this, 0);
}

void AudioSource::stop() {
  if (voice_ != 0) system().stopVoice(voice_);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::pause() {
  if (voice_ == 0 || paused_) return;
  paused_ = true;
  // Sent at once instead of waiting for the late phase.
  system().pushParams(*this, voice_);
}

void AudioSource::resume() {
  if (voice_ == 0 || !paused_) return;
  paused_ = false;
  system().pushParams(*this, voice_);
}

// Looks only at the source's own pause, so a source held by suspension or lost focus still reports
// playing.
bool AudioSource::isPlaying() const { return voice_ != 0 && !paused_ && !system().backend().finished(voice_); }

double AudioSource::time() const { return voice_ == 0 ? 0.0 : system().backend().position(voice_); }

void AudioSource::onActivate() {
  if (playOnAwake) play();
}

// The position is not kept: after reactivation the sound starts again from the beginning, and by
// itself only with playOnAwake.
void AudioSource::onDeactivate() { stop(); }

void registerAudioTypes(TypeRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop);
}

}  // namespace engine

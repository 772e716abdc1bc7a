/*
 * Plays voices as OpenAL sources on one device and context. start attaches the clip's buffer from
 * bufferFor and hands over to apply, which update also uses to bring the source in line with new
 * parameters. Playback state is asked from OpenAL each time, not tracked here. Voices own their
 * clips while the buffer table only watches them, so tick can tell when a buffer is no longer
 * needed. bufferFor and apply expect their caller to have made the context current.
 */
#include "engine/render/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/console.h"

namespace engine::render {

namespace {
/// The pitch the device keeps while a voice is held at pitch 0.
constexpr float kHeldPitch = 1.0f;
// apply limits pitch to this, so a request for 20 plays at 16 while the stored parameters keep 20.
constexpr float kMaxPitch = 16.0f;

ALCdevice* asDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* asContext(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(Console* console) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (console) console->log("audio: no sound device; playing silently");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    // The context may exist and still fail to become current, so it is destroyed when present, and
    // before its device is closed.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (console) console->log("audio: the sound device refused a context; playing silently");
    return nullptr;
  }
  std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
  b->device_ = device;
  b->context_ = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  b->deviceName_ = name ? name : "";
  // Turns off distance attenuation, so gain alone sets the loudness.
  alDistanceModel(AL_NONE);
  return b;
}

OpenAlBackend::~OpenAlBackend() {
  alcMakeContextCurrent(asContext(context_));
  // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
  // source. Likewise the context is released and destroyed before the device closes.
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(asContext(context_));
  alcCloseDevice(asDevice(device_));
}

unsigned int OpenAlBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip.get());
  // The key is a bare address, which a new clip may reuse after the old one is freed. An expired
  // weak pointer exposes that case, and the stale buffer is replaced instead of playing the wrong
  // sound.
  if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
  if (it != buffers_.end()) {
    alDeleteBuffers(1, &it->second.buffer);
    buffers_.erase(it);
  }
  std::vector<int16_t> pcm(clip->samples.size());
  // Samples are clamped before scaling so that loud ones do not overflow 16 bits: 1.2 becomes
  // 32767 and 0.5 becomes 16384.
  std::transform(clip->samples.begin(), clip->samples.end(), pcm.begin(),
                 [](float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->sampleRate);
  buffers_[clip.get()] = {clip, buffer};
  return buffer;
}

void OpenAlBackend::apply(Voice& v, const VoiceParams& p, bool starting) {
  alSourcef(v.source, AL_GAIN, std::clamp(p.volume, 0.0f, 1.0f));
  // Written as a negated comparison so that a NaN pitch also counts as held.
  bool held = p.paused || !(p.pitch > 0.0f);
  if (p.pitch > 0.0f) alSourcef(v.source, AL_PITCH, std::min(p.pitch, kMaxPitch));
  alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  ALint state = AL_INITIAL;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  // Calls play or pause only when the state has to change, since playing a source that is already
  // playing would restart it. A stopped source matches neither of the first two cases, so a later
  // update does not revive it.
  if (held && state == AL_PLAYING) {
    alSourcePause(v.source);
  } else if (!held && (state == AL_PAUSED || state == AL_INITIAL)) {
    alSourcePlay(v.source);
  } else if (starting && held) {
    // Pausing a source that never played does nothing: start it and hold it at once.
    alSourcePlay(v.source);
    alSourcePause(v.source);
  }
  v.params = p;
}

VoiceId OpenAlBackend::start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double offsetSeconds) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  alcMakeContextCurrent(asContext(context_));
  Voice v;
  v.clip = clip;
  alGenSources(1, &v.source);
  // Sources are a limited resource; when none is available the caller gets 0, the same id as for
  // an unusable clip.
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(bufferFor(clip)));
  alSourcef(v.source, AL_PITCH, kHeldPitch);
  double length = clip->lengthSeconds();
  double offset = std::max(0.0, offsetSeconds);
  // A looping voice wraps its offset: 2.5 s into a 2 s clip starts at 0.5 s.
  if (params.loop && length > 0) offset = std::fmod(offset, length);
  alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(std::min(offset, length)));
  apply(v, params, true);
  VoiceId id = next_++;
  // Skips 0 when the counter wraps, because start returns 0 for failure.
  if (next_ == 0) next_ = 1;
  voices_.emplace(id, std::move(v));
  return id;
}

void OpenAlBackend::update(VoiceId voice, const VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(asContext(context_));
  ALint state = AL_INITIAL;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {  // played out: keep it ended
    it->second.params = params;
    return;
  }
  apply(it->second, params, false);
}

void OpenAlBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alcMakeContextCurrent(asContext(context_));
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  // Dropping the voice releases its hold on the clip; the buffer stays until tick finds the clip
  // expired.
  voices_.erase(it);
}

double OpenAlBackend::position(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return 0;
  alcMakeContextCurrent(asContext(context_));
  ALint state = AL_INITIAL;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // OpenAL reports offset 0 for a stopped source, so a voice that played out returns the full
  // length instead.
  if (state == AL_STOPPED) return it->second.clip->lengthSeconds();
  ALfloat seconds = 0;
  alGetSourcef(it->second.source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

bool OpenAlBackend::finished(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return true;
  alcMakeContextCurrent(asContext(context_));
  ALint state = AL_INITIAL;
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  // A held voice is paused, not stopped, so it does not count as finished.
  return state == AL_STOPPED && !it->second.params.loop;
}

void OpenAlBackend::tick(double) {
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    bool used = std::any_of(voices_.begin(), voices_.end(), [&](const auto& v) { return v.second.clip.get() == it->first; });
    if (!used && it->second.clip.expired()) {
      // The context is made current only when there is something to free, so an idle tick makes no
      // OpenAL calls.
      alcMakeContextCurrent(asContext(context_));
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<VoiceParams> OpenAlBackend::deviceParams(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return std::nullopt;
  alcMakeContextCurrent(asContext(context_));
  VoiceParams p;
  ALint loop = 0, state = AL_INITIAL;
  alGetSourcef(it->second.source, AL_GAIN, &p.volume);
  // For a voice held at pitch 0 this is the last positive pitch, or kHeldPitch if it never had
  // one.
  alGetSourcef(it->second.source, AL_PITCH, &p.pitch);
  alGetSourcei(it->second.source, AL_LOOPING, &loop);
  alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
  p.loop = loop == AL_TRUE;
  p.paused = state != AL_PLAYING;
  return p;
}

}  // namespace engine::render

#pragma once
// Sound through OpenAL Soft: the device backend the window puts in place of the silent one.
//
// Each clip becomes one OpenAL buffer (16-bit mono, made on first use, freed once no voice and
// no owner hold the clip); each voice is one OpenAL source, played flat (no 3D positioning).
// OpenAL cannot play at pitch 0, so a voice at pitch 0 (or below) is paused at its position and
// resumes when its pitch rises again; the device keeps the last positive pitch meanwhile.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.h"

namespace engine {
class Console;
}

namespace engine::render {

class OpenAlBackend final : public AudioBackend {
 public:
  /// Opens the default device. With no device, writes one console line (when given a console)
  /// and returns null, so the caller keeps the silent backend.
  static std::unique_ptr<OpenAlBackend> open(Console* console);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double offsetSeconds = 0) override;
  void update(VoiceId voice, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  double position(VoiceId voice) const override;
  bool finished(VoiceId voice) const override;
  /// Frees buffers of clips nobody holds any more; the device keeps time itself.
  void tick(double realSeconds) override;

  /// What the device holds for a live voice: its gain as volume, its pitch, its loop flag, and
  /// paused for a source that is not playing; nullopt for unknown ids.
  std::optional<VoiceParams> deviceParams(VoiceId voice) const;
  size_t voiceCount() const { return voices_.size(); }
  size_t bufferCount() const { return buffers_.size(); }
  const std::string& deviceName() const { return deviceName_; }

 private:
  struct Device;
  struct Voice {
    unsigned int source = 0;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
  };
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    unsigned int buffer = 0;
  };
  OpenAlBackend() = default;
  unsigned int bufferFor(const std::shared_ptr<const AudioClip>& clip);
  void apply(Voice& v, const VoiceParams& params, bool starting);

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string deviceName_;
  std::map<VoiceId, Voice> voices_;
  std::map<const AudioClip*, Buffer> buffers_;
  VoiceId next_ = 1;
};

}  // namespace engine::render

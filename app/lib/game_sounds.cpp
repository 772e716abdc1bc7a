#include "app/lib/game_sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace app {

using engine::AudioClip;
using engine::AudioClipLibrary;

namespace {

constexpr double kRate = kSynthSampleRate;
constexpr double kTau = 6.283185307179586;

// One cycle of a waveform as a table, read by phase in cycles: std::sin per sample would cost
// most of the time budget.
class WaveTable {
 public:
  template <class Shape>
  explicit WaveTable(Shape shape) {
    for (size_t i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(shape(static_cast<double>(i) / kSize));
  }
  float operator()(double cycles) const {
    double whole = static_cast<double>(static_cast<int64_t>(cycles));  // std::floor is a library call here
    double f = (cycles - whole) * kSize;
    if (f < 0) f += kSize;
    size_t i = static_cast<size_t>(f);
    if (i >= kSize) i = kSize - 1;
    float frac = static_cast<float>(f - static_cast<double>(i));
    return table_[i] + (table_[i + 1] - table_[i]) * frac;
  }

 private:
  static constexpr size_t kSize = 4096;
  std::array<float, kSize + 1> table_{};
};

const WaveTable& sine() {
  static const WaveTable table([](double x) { return std::sin(kTau * x); });
  return table;
}

// Harmonics 1..8 at 1/h: the engine's buzz.
const WaveTable& buzz() {
  static const WaveTable table([](double x) {
    double v = 0;
    for (int h = 1; h <= 8; ++h) v += std::sin(kTau * h * x) / h;
    return v;
  });
  return table;
}

class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  /// Uniform in -1..1.
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  /// Uniform in 0..1.
  double unit() { return (next() + 1.0) * 0.5; }

 private:
  uint32_t state_;
};

float smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return static_cast<float>(x * x * (3 - 2 * x));
}

double midiFreq(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A mono mix buffer. A looping buffer wraps what rings past its end to its start, so the loop
// has no seam.
class Mix {
 public:
  Mix(double seconds, bool wrap) : samples_(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f), wrap_(wrap) {}
  size_t size() const { return samples_.size(); }
  /// Adds gen(i) for i in 0..count to the samples from `first` on.
  template <class Gen>
  void addRun(size_t first, size_t count, Gen&& gen) {
    const size_t n = samples_.size();
    if (n == 0) return;
    if (!wrap_) {
      if (first >= n) return;
      count = std::min(count, n - first);
    }
    size_t j = first % n;
    for (size_t i = 0; i < count; ++i) {
      samples_[j] += gen(i);
      if (++j == n) j = 0;
    }
  }
  float& operator[](size_t i) { return samples_[i]; }
  std::vector<float> take() { return std::move(samples_); }
  /// A zeroed work buffer of n samples, reused from note to note.
  std::vector<float>& scratch(size_t n) {
    scratch_.assign(n, 0.0f);
    return scratch_;
  }

 private:
  std::vector<float> samples_;
  std::vector<float> scratch_;
  bool wrap_;
};

struct Partial {
  double ratio;
  float amp;
};

struct Note {
  double start = 0;  // seconds
  double freq = 440;
  float amp = 1;
  double attack = 0.005;
  double hold = 0;  // at full level after the attack
  double release = 0.05;
  double decay = 0;  // exponential time constant from the start; 0: none
  double endFreq = 0;  // the pitch slides towards this (0: no slide) ...
  double slide = 0;    // ... with this time constant
};

// The note's level at sample i (called with i = 0, 1, 2, ...): smooth attack, exponential
// decay, smooth release.
class Envelope {
 public:
  explicit Envelope(const Note& n)
      : amp_(n.amp),
        attackEnd_(static_cast<size_t>(n.attack * kRate)),
        releaseStart_(static_cast<size_t>((n.attack + n.hold) * kRate)),
        length_(static_cast<size_t>((n.attack + n.hold + n.release) * kRate)),
        decayStep_(n.decay > 0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0) {}
  size_t length() const { return length_; }
  float next(size_t i) {
    float env = amp_ * static_cast<float>(decay_);
    decay_ *= decayStep_;
    if (i < attackEnd_) return env * smooth(static_cast<double>(i) / static_cast<double>(attackEnd_));
    if (i >= releaseStart_)
      return env * (1.0f - smooth(static_cast<double>(i - releaseStart_) / static_cast<double>(length_ - releaseStart_)));
    return env;
  }

 private:
  float amp_;
  size_t attackEnd_;
  size_t releaseStart_;
  size_t length_;
  double decayStep_;
  double decay_ = 1;
};

// A steady pitch: each partial is a phasor turned by a fixed step, far cheaper than a lookup.
// Four phasors per partial take every fourth sample, so the steps do not wait on each other.
void renderSteady(Mix& mix, const Note& n, const std::vector<Partial>& partials, Envelope& env, size_t first) {
  constexpr size_t kLanes = 4;
  const size_t count = env.length();
  std::vector<float>& wave = mix.scratch((count + kLanes - 1) / kLanes * kLanes);
  for (const Partial& p : partials) {
    const double step = kTau * n.freq * p.ratio / kRate;
    const double c = std::cos(step * kLanes), s = std::sin(step * kLanes);
    double re[kLanes], im[kLanes];
    for (size_t l = 0; l < kLanes; ++l) {
      re[l] = std::cos(step * static_cast<double>(l));
      im[l] = std::sin(step * static_cast<double>(l));
    }
    // Locals, so the stores to the buffer cannot be taken to change them.
    float* out = wave.data();
    const size_t size = wave.size();
    const float amp = p.amp;
    for (size_t i = 0; i < size; i += kLanes)
      for (size_t l = 0; l < kLanes; ++l) {
        out[i + l] += amp * static_cast<float>(im[l]);
        const double r = re[l] * c - im[l] * s;
        im[l] = re[l] * s + im[l] * c;
        re[l] = r;
      }
  }
  mix.addRun(first, count, [&](size_t i) { return wave[i] * env.next(i); });
}

void renderNote(Mix& mix, const Note& n, const std::vector<Partial>& partials) {
  Envelope env(n);
  const size_t first = static_cast<size_t>(std::lround(n.start * kRate));
  if (n.endFreq > 0) {
    const WaveTable& wave = sine();
    const double slideStep = n.slide > 0 ? std::exp(-1.0 / (n.slide * kRate)) : 1.0;
    double slide = 1, phase = 0;
    mix.addRun(first, env.length(), [&](size_t i) {
      float v = 0;
      for (const Partial& p : partials) v += p.amp * wave(phase * p.ratio);
      phase += (n.endFreq + (n.freq - n.endFreq) * slide) / kRate;
      slide *= slideStep;
      return v * env.next(i);
    });
    return;
  }
  renderSteady(mix, n, partials, env, first);
}

// Notes of one shape one after another, `step` seconds apart from the shape's start.
void renderRun(Mix& mix, std::initializer_list<int> midiNotes, double step, Note shape, const std::vector<Partial>& partials) {
  const double start = shape.start;
  int i = 0;
  for (int m : midiNotes) {
    shape.start = start + step * i++;
    shape.freq = midiFreq(m);
    renderNote(mix, shape, partials);
  }
}

// A filtered noise burst: one-pole low-pass with coefficient `lowpass` (1: none); with
// highpass, what the low-pass removes instead.
struct Burst {
  double start = 0;
  float amp = 1;
  double attack = 0.001;
  double decay = 0.02;
  double length = 0.1;
  float lowpass = 1;
  bool highpass = false;
  uint32_t seed = 1;
};

void renderBurst(Mix& mix, const Burst& b) {
  Noise noise(b.seed);
  const size_t first = static_cast<size_t>(std::lround(b.start * kRate));
  const size_t count = static_cast<size_t>(b.length * kRate);
  const double decayStep = std::exp(-1.0 / (b.decay * kRate));
  double decay = 1;
  float low = 0;
  mix.addRun(first, count, [&](size_t i) {
    const double t = static_cast<double>(i) / kRate;
    const float w = noise.next();
    low += b.lowpass * (w - low);
    const float v = b.highpass ? w - low : low;
    float env = b.amp * static_cast<float>(decay) * smooth(t / b.attack);
    if (i + 64 > count) env *= static_cast<float>(count - i) / 64.0f;
    decay *= decayStep;
    return v * env;
  });
}

std::shared_ptr<AudioClip> finish(const std::string& name, Mix& mix, float peakTarget, bool fadeOut) {
  if (fadeOut) {
    const size_t fade = std::min(mix.size(), static_cast<size_t>(0.005 * kRate));
    for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kSynthSampleRate;
  clip->samples = mix.take();
  float peak = 0;
  for (float s : clip->samples) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (float& s : clip->samples) s = std::clamp(s * (peakTarget / peak), -1.0f, 1.0f);
  return clip;
}

// ---- the clips

std::shared_ptr<AudioClip> makeEngine() {
  // Every periodic part makes a whole number of cycles in the 3 s loop: 60 Hz firing, 20 Hz
  // pulsing, a 2 Hz wobble; the rumble is noise filtered around the loop, so it wraps too.
  constexpr double kSeconds = 3.0;
  Mix mix(kSeconds, true);
  const size_t n = mix.size();
  std::vector<float> rumble(n);
  Noise noise(7);
  for (float& w : rumble) w = noise.next();
  float low = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      low += 0.04f * (rumble[i] - low);
      if (pass == 1) rumble[i] = low;
    }
  const WaveTable& wave = sine();
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double phase = 60.0 * t + 0.02 * wave(2.0 * t);
    const float v = buzz()(phase);
    const float pulse = 0.8f + 0.2f * wave(20.0 * t);
    mix[i] = (v + 2.5f * rumble[i]) * pulse;
  }
  return finish("engine", mix, 0.7f, false);
}

std::shared_ptr<AudioClip> makeHit() {
  Mix mix(0.35, false);
  Note body;
  body.freq = 180;
  body.endFreq = 60;
  body.slide = 0.04;
  body.attack = 0.002;
  body.hold = 0.25;
  body.release = 0.08;
  body.decay = 0.07;
  renderNote(mix, body, {{1, 1.0f}, {2, 0.2f}});
  Burst knock;
  knock.amp = 0.6f;
  knock.decay = 0.02;
  knock.length = 0.12;
  knock.lowpass = 0.15f;
  knock.seed = 11;
  renderBurst(mix, knock);
  return finish("hit", mix, 0.9f, true);
}

std::shared_ptr<AudioClip> makeClick() {
  Mix mix(0.06, false);
  Note tick;
  tick.freq = 2200;
  tick.attack = 0.0005;
  tick.hold = 0.04;
  tick.release = 0.01;
  tick.decay = 0.006;
  renderNote(mix, tick, {{1, 1.0f}});
  tick.freq = 900;
  tick.amp = 0.6f;
  tick.decay = 0.01;
  renderNote(mix, tick, {{1, 1.0f}});
  Burst snap;
  snap.amp = 0.5f;
  snap.attack = 0.0003;
  snap.decay = 0.003;
  snap.length = 0.03;
  snap.lowpass = 0.3f;
  snap.highpass = true;
  snap.seed = 23;
  renderBurst(mix, snap);
  return finish("click", mix, 0.6f, true);
}

const std::vector<Partial>& bell() {
  static const std::vector<Partial> p{{1, 1.0f}, {2.76, 0.22f}, {5.4, 0.08f}};
  return p;
}

std::shared_ptr<AudioClip> makeCoin() {
  Mix mix(0.6, false);
  Note a;
  a.freq = midiFreq(83);  // B5
  a.attack = 0.002;
  a.hold = 0.07;
  a.release = 0.02;
  a.decay = 0.2;
  renderNote(mix, a, bell());
  Note b = a;
  b.start = 0.08;
  b.freq = midiFreq(88);  // E6
  b.hold = 0.45;
  b.release = 0.05;
  b.decay = 0.18;
  renderNote(mix, b, bell());
  return finish("coin", mix, 0.7f, true);
}

// A soft twinkle, three quick high notes falling and rising: a glint, not the coin's chime.
std::shared_ptr<AudioClip> makeSparkle() {
  Mix mix(0.45, false);
  Note shape;
  shape.amp = 0.45f;
  shape.attack = 0.003;
  shape.release = 0.04;
  shape.decay = 0.09;
  renderRun(mix, {100, 95, 103}, 0.06, shape, bell());  // E7, B6, G7
  return finish("sparkle", mix, 0.5f, true);
}

std::shared_ptr<AudioClip> makeConfetti() {
  Mix mix(0.9, false);
  Burst pop;
  pop.amp = 1.0f;
  pop.decay = 0.012;
  pop.length = 0.08;
  pop.lowpass = 0.35f;
  pop.seed = 5;
  renderBurst(mix, pop);
  Note thump;
  thump.freq = 300;
  thump.endFreq = 110;
  thump.slide = 0.02;
  thump.attack = 0.001;
  thump.hold = 0.08;
  thump.release = 0.02;
  thump.decay = 0.025;
  thump.amp = 0.7f;
  renderNote(mix, thump, {{1, 1.0f}});
  Noise r(99);
  for (int i = 0; i < 9; ++i) {
    Note sparkle;
    sparkle.start = 0.06 + 0.06 * i + 0.03 * r.unit();
    sparkle.freq = 2000 + 2500 * r.unit();
    sparkle.amp = 0.18f;
    sparkle.attack = 0.002;
    sparkle.hold = 0.12;
    sparkle.release = 0.03;
    sparkle.decay = 0.04;
    renderNote(mix, sparkle, bell());
  }
  return finish("confetti", mix, 0.7f, true);
}

const std::vector<Partial>& brass() {
  static const std::vector<Partial> p{{1, 1.0f}, {2, 0.5f}, {3, 0.25f}, {4, 0.12f}};
  return p;
}

std::shared_ptr<AudioClip> makeWin() {
  Mix mix(1.8, false);
  Note shape;
  shape.amp = 0.5f;
  shape.attack = 0.01;
  shape.hold = 0.1;
  shape.release = 0.08;
  shape.decay = 0.25;
  renderRun(mix, {72, 76, 79}, 0.12, shape, brass());  // C5 E5 G5, then a held C major chord
  for (int m : {72, 76, 79, 84}) {
    Note n;
    n.start = 0.4;
    n.freq = midiFreq(m);
    n.amp = 0.35f;
    n.attack = 0.02;
    n.hold = 0.75;
    n.release = 0.6;
    n.decay = 1.5;
    renderNote(mix, n, brass());
  }
  return finish("win", mix, 0.75f, true);
}

struct Chord {
  std::array<int, 3> tones;
  int bass;
};

struct SongStyle {
  double beat;  // seconds
  std::vector<Chord> bars;
  std::array<int, 8> arp;  // eighth-note pattern over the chord tones, 3 = root an octave up
  bool bassEveryBeat;
  bool hats;
};

std::shared_ptr<AudioClip> makeSong(const std::string& name, const SongStyle& s) {
  const double bar = 4 * s.beat;
  Mix mix(bar * static_cast<double>(s.bars.size()), true);
  const std::vector<Partial> pad{{1, 1.0f}, {2, 0.15f}};
  const std::vector<Partial> pluck{{1, 1.0f}, {2, 0.2f}, {3, 0.05f}};
  const std::vector<Partial> bass{{1, 1.0f}, {2, 0.5f}, {3, 0.25f}};
  for (size_t b = 0; b < s.bars.size(); ++b) {
    const Chord& c = s.bars[b];
    const double at = bar * static_cast<double>(b);
    for (int tone : c.tones) {
      Note n;
      n.start = at;
      n.freq = midiFreq(tone);
      n.amp = 0.1f;
      n.attack = 0.4;
      n.hold = bar - 0.4;
      n.release = 0.6;
      renderNote(mix, n, pad);
    }
    for (int i = 0; i < 8; ++i) {
      const int pick = s.arp[static_cast<size_t>(i)];
      Note n;
      n.start = at + i * s.beat / 2;
      n.freq = midiFreq((pick == 3 ? c.tones[0] + 12 : c.tones[static_cast<size_t>(pick)]) + 12);
      n.amp = 0.13f;
      n.attack = 0.005;
      n.hold = 0.9;
      n.release = 0.1;
      n.decay = 0.25;
      renderNote(mix, n, pluck);
    }
    const int hits = s.bassEveryBeat ? 4 : 2;
    for (int i = 0; i < hits; ++i) {
      Note n;
      n.start = at + i * (4.0 / hits) * s.beat;
      n.freq = midiFreq(c.bass + (s.bassEveryBeat && i % 2 == 1 ? 12 : 0));
      n.amp = 0.3f;
      n.attack = 0.01;
      n.hold = s.beat * (4.0 / hits) - 0.05;
      n.release = 0.08;
      n.decay = s.bassEveryBeat ? 0.18 : 0.4;
      renderNote(mix, n, bass);
    }
    if (s.hats)
      for (int i = 0; i < 4; ++i) {
        Burst h;
        h.start = at + (i + 0.5) * s.beat;
        h.amp = 0.05f;
        h.decay = 0.012;
        h.length = 0.06;
        h.lowpass = 0.5f;
        h.highpass = true;
        h.seed = static_cast<uint32_t>(100 + b * 4 + static_cast<size_t>(i));
        renderBurst(mix, h);
      }
  }
  return finish(name, mix, 0.5f, false);
}

std::shared_ptr<AudioClip> makeMenuMusic() {
  // 100 bpm; C Am F G.
  const SongStyle s{0.6,
                    {{{60, 64, 67}, 48}, {{60, 64, 69}, 45}, {{60, 65, 69}, 41}, {{59, 62, 67}, 43}},
                    {0, 1, 2, 1, 3, 2, 1, 2},
                    false,
                    false};
  return makeSong("music_menu", s);
}

std::shared_ptr<AudioClip> makeLevelMusic() {
  // 120 bpm; G D Em C G D C D.
  const Chord g{{59, 62, 67}, 43}, d{{57, 62, 66}, 38}, em{{59, 64, 67}, 40}, c{{60, 64, 67}, 36};
  const SongStyle s{0.5, {g, d, em, c, g, d, c, d}, {0, 1, 2, 3, 2, 3, 1, 2}, true, true};
  return makeSong("music_level", s);
}

}  // namespace

const std::vector<std::string>& builtinClipNames() {
  static const std::vector<std::string> names{"engine", "hit", "click", "coin", "confetti", "win", "music_menu", "music_level", "sparkle"};
  return names;
}

namespace {

struct Recipe {
  std::shared_ptr<AudioClip> (*make)();
  bool song;  // long: made when first played, not at start
};

// Every built-in clip, in the order of builtinClipNames().
const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> list{{makeEngine, false},    {makeHit, false},       {makeClick, false},
                                        {makeCoin, false},      {makeConfetti, false},  {makeWin, false},
                                        {makeMenuMusic, true},  {makeLevelMusic, true}, {makeSparkle, false}};
  return list;
}

}  // namespace

std::vector<std::shared_ptr<AudioClip>> makeBuiltinClips() {
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (const Recipe& r : recipes()) clips.push_back(r.make());
  return clips;
}

void registerBuiltinClips(AudioClipLibrary& library) {
  // The songs are the long ones (most of the work and the memory): made when first played.
  static const std::vector<std::shared_ptr<AudioClip>> shared = [] {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (size_t i = 0; i < recipes().size(); ++i) {
      const Recipe& r = recipes()[i];
      if (!r.song) {
        clips.push_back(r.make());
        continue;
      }
      auto clip = std::make_shared<AudioClip>();
      clip->name = builtinClipNames()[i];
      clip->sampleRate = kSynthSampleRate;
      clip->recipe = [make = r.make] { return make()->samples; };
      clips.push_back(std::move(clip));
    }
    return clips;
  }();
  for (auto& c : shared) library.add(c);
}

}  // namespace app

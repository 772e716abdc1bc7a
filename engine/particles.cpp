/*
 * Advances a list of particles by frame time and tops it up from a repeating or single emission
 * cycle. play() opens a cycle and emits its burst; simulate() then moves and ages what is alive,
 * drops the expired, and emits what the rate owes. Both add particles through emit(), which holds
 * the cap and takes its random numbers from one generator, so the order of draws decides the
 * outcome for a seed.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"

namespace engine {

namespace {
// Keeps a looping cycle above zero length; otherwise simulate() would take steps of 0 and never
// use up its frame time.
constexpr float kMinLoopCycle = 0.01f;
}

void ParticleEffect::play() {
  // Playing again carries on the random sequence instead of restarting it.
  if (!seeded_) {
    rng_ = static_cast<uint64_t>(static_cast<uint32_t>(seed));
    seeded_ = true;
  }
  emitting_ = true;
  cycleTime_ = 0;
  emittedInCycle_ = 0;
  emit(burst);
  if (duration <= 0 && !loop) emitting_ = false;
}

void ParticleEffect::stop() { emitting_ = false; }

void ParticleEffect::clear() { particles_.clear(); }

void ParticleEffect::onLoaded() {
  const int most = std::clamp(maxParticles, 0, kParticleCap);
  // A cycle's burst and rate, over as many cycles as a particle outlives.
  const float cycle = loop ? std::max(duration, kMinLoopCycle) : std::max(duration, 0.0f);
  const float span = std::max(lifetime, 0.0f);
  // Looping with duration 1, lifetime 2.5, burst 10 and rate 20: ceil(2.5) + 1 = 4 cycles, so room
  // for 40 + 50 + 1 = 91.
  const float cycles = loop && cycle > 0 ? std::ceil(span / cycle) + 1 : 1;
  const float peak = cycles * static_cast<float>(std::max(burst, 0)) + std::max(rate, 0.0f) * span + 1;
  particles_.reserve(static_cast<size_t>(std::min(static_cast<float>(most), peak)));
}

void ParticleEffect::onActivate() {
  if (playOnAwake) play();
}

void ParticleEffect::onDeactivate() {
  stop();
  clear();
}

void ParticleEffect::onUpdate() { simulate(deltaTime()); }

void ParticleEffect::simulate(float dt) {
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0)) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission, so their places under the cap are free in the same step.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  const float cycle = loop ? std::max(duration, kMinLoopCycle) : duration;
  float remaining = dt;
  while (emitting_ && remaining > 0) {
    // Splits the frame at a cycle's end: at 0.8 of a 1 s cycle, a dt of 0.5 runs as 0.2, then 0.3
    // in the next cycle.
    const float step = std::min(remaining, cycle - cycleTime_);
    cycleTime_ += step;
    remaining -= step;
    // Counted from the cycle's start, so rounding cannot lose a particle over a cycle.
    const double due = std::floor(std::max(0.0f, rate) * static_cast<double>(cycleTime_) + 1e-4);
    const int count = static_cast<int>(std::min(due - emittedInCycle_, static_cast<double>(kParticleCap)));
    // Counts particles the cap drops as well, so they are not made up for later.
    emittedInCycle_ += count;
    emit(count);
    if (cycleTime_ < cycle) break;
    if (loop) {
      cycleTime_ = 0;
      emittedInCycle_ = 0;
      emit(burst);
    } else {
      emitting_ = false;
    }
  }
}

float ParticleEffect::random() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, giving a value from 0 to just below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::emit(int count) {
  const size_t cap = static_cast<size_t>(std::clamp(maxParticles, 0, kParticleCap));
  if (count <= 0 || particles_.size() >= cap) return;
  const Vec3 origin = transform().position();
  const Quat rotation = transform().rotation();
  const float cosSpread = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
  for (int i = 0; i < count && particles_.size() < cap; ++i) {
    // Uniform over the cone's cap of the unit sphere, around +Y.
    const float y = 1.0f - random() * (1.0f - cosSpread);
    const float around = random() * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const Vec3 dir(r * std::cos(around), y, r * std::sin(around));
    const float v = speed.x + (speed.y - speed.x) * random();
    Particle p;
    p.position = origin;
    p.velocity = rotation * dir * v;
    // With 4 colours, a draw of 0.6 gives 2.4, hence index 2. An empty list draws nothing, which
    // shifts the later random numbers.
    if (!colors.empty()) p.color = colors[std::min(colors.size() - 1, static_cast<size_t>(random() * static_cast<float>(colors.size())))];
    p.size = size;
    p.lifetime = lifetime;
    particles_.push_back(p);
  }
}

void registerParticleTypes(TypeRegistry& registry) {
  registry.add<ParticleEffect>("ParticleEffect")
      .field("playOnAwake", &ParticleEffect::playOnAwake)
      .field("duration", &ParticleEffect::duration)
      .field("loop", &ParticleEffect::loop)
      .field("burst", &ParticleEffect::burst)
      .field("rate", &ParticleEffect::rate)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed", &ParticleEffect::speed)
      .field("spread", &ParticleEffect::spread)
      .field("gravity", &ParticleEffect::gravity)
      .field("colors", &ParticleEffect::colors)
      .field("size", &ParticleEffect::size)
      .field("maxParticles", &ParticleEffect::maxParticles)
      .field("seed", &ParticleEffect::seed)
      .method("Play", &ParticleEffect::play)
      .method("Stop", &ParticleEffect::stop);
}

}  // namespace engine

#pragma once
// Particle effects as simulation state (confetti, sparks, dust). The drawer reads particles();
// nothing here draws.
//
// While playing, an effect emits `burst` particles at once at the start of each cycle of
// `duration` seconds and `rate` particles per second through it; looping effects start a new
// cycle when one ends, others stop emitting. Particles start at the object's world position,
// heading within `spread` degrees of the object's up axis at a speed picked from `speed`
// (min, max), with a colour picked from `colors`, and fall with `gravity` in world space until
// `lifetime` runs out. The simulation steps in the every-frame phase with the scaled frame time
// and draws from a generator seeded with `seed` when first played, so the same frames give the
// same particles, headless or in a window.
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"

namespace engine {

class TypeRegistry;

struct Particle {
  Vec3 position{0, 0, 0};  ///< world space
  Vec3 velocity{0, 0, 0};  ///< world units per second
  Color color{1, 1, 1, 1};
  float size = 0.1f;
  float age = 0;       ///< seconds since emission
  float lifetime = 1;  ///< removed once age reaches it
};

class ParticleEffect final : public Behaviour {
 public:
  /// The most particles any effect holds, whatever maxParticles says.
  static constexpr int kParticleCap = 10000;

  bool playOnAwake = true;
  float duration = 1;  ///< seconds of one emission cycle; 0 or less: the burst alone (looping cycles last at least 0.01 s)
  bool loop = false;
  int burst = 0;       ///< particles emitted at the start of each cycle
  float rate = 0;      ///< particles per second during a cycle
  float lifetime = 1;  ///< seconds
  Vec2 speed{1, 1};    ///< start speed range, world units per second
  float spread = 30;   ///< half-angle of the emission cone around up, degrees (180: all round)
  Vec3 gravity{0, -9.81f, 0};
  std::vector<Color> colors{Color(1, 1, 1, 1)};
  float size = 0.1f;
  int maxParticles = 500;  ///< emission beyond this is dropped (at most kParticleCap)
  int seed = 1;

  /// Starts emitting from the start of a cycle (with its burst, at once). Live particles stay.
  void play();
  /// Stops emitting; live particles play out.
  void stop();
  /// Removes every live particle; emission is unchanged.
  void clear();
  /// Emitting (played and not stopped, and a non-looping cycle not over).
  bool isPlaying() const { return emitting_; }
  /// Emitting or any particle alive.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }

  /// Steps the simulation by dt seconds (what onUpdate does with the scaled frame time).
  void simulate(float dt);

  /// Makes room for as many particles as the fields let live at once, so the first burst does not
  /// allocate in the middle of play.
  void onLoaded() override;
  void onActivate() override;
  void onDeactivate() override;
  void onUpdate() override;

 private:
  void emit(int count);
  float random();
  bool emitting_ = false;
  bool seeded_ = false;
  float cycleTime_ = 0;
  double emittedInCycle_ = 0;  // by the rate, in the current cycle
  uint64_t rng_ = 0;
  std::vector<Particle> particles_;
};

/// Registers "ParticleEffect" with its fields playOnAwake, duration, loop, burst, rate,
/// lifetime, speed, spread, gravity, colors, size, maxParticles, seed.
void registerParticleTypes(TypeRegistry& registry);

}  // namespace engine

/*
 * Registers the audio, animation and particle component types with one registry in a single call.
 */
#include "engine/media.h"

namespace engine {

void registerMediaTypes(TypeRegistry& registry) {
  registerAudioTypes(registry);
  registerAnimationTypes(registry);
  registerParticleTypes(registry);
}

}  // namespace engine

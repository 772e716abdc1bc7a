#pragma once
// The media components in one include: audio sources, animators and particle effects.
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/particles.h"

namespace engine {

/// Registers "AudioSource", "Animator" and "ParticleEffect" (see each header for the fields).
void registerMediaTypes(TypeRegistry& registry);

}  // namespace engine

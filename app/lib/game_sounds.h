#pragma once
// The game's own sounds, synthesised by code: no sound files ship with the game. The start-up
// (registerAllTypes) adds them to every runtime's clip library (engine::addDefaultClips).
//
// Built-in clip names (stable; scenes and game code use them):
//   "engine"      car engine hum, 3 s, loops seamlessly
//   "hit"         short low thud of a collision
//   "click"       UI button click
//   "coin"        two-note chime
//   "confetti"    party-popper pop with a sparkle
//   "win"         short rising fanfare
//   "music_menu"  calm loop, 9.6 s (100 bpm, 4 bars), loops seamlessly
//   "music_level" brighter loop, 16 s (120 bpm, 8 bars), loops seamlessly
// Every clip is mono at kSynthSampleRate, peak-normalised below 1, and the same on every call.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace app {

inline constexpr int kSynthSampleRate = 22050;

/// The names above, in that order.
const std::vector<std::string>& builtinClipNames();

/// Synthesises a fresh set of the built-in clips (a few milliseconds of work).
std::vector<std::shared_ptr<engine::AudioClip>> makeBuiltinClips();

/// Registers the built-in clips. They are made once per process and shared by every library.
void registerBuiltinClips(engine::AudioClipLibrary& library);

}  // namespace app

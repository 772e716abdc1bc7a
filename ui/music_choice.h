#pragma once
// `MusicChoice`: keeps a scene's music in line with the music switch. It sits on the object of a
// music AudioSource; each time it is activated it reads "Music" and, when the player turned the
// music off, plays it at volume 0. "MusicOn" or no choice stored leaves the scene's volume.
#include "engine/behaviour.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class MusicChoice : public engine::Behaviour {
 public:
  void onActivate() override;
};

/// Whether the stored music choice ("Music") lets the music be heard: anything but "MusicOff".
bool musicWanted(const engine::Prefs& prefs);

/// Registers "MusicChoice".
void registerMusicChoice(engine::TypeRegistry& registry);

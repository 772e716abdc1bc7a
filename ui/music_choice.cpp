/*
 * Silences the music source on activation when the stored choice is off; nothing here raises the
 * volume again, so a muted source stays at 0 until other code sets it.
 */
#include "ui/music_choice.h"

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "state/constantss.h"

bool musicWanted(const engine::Prefs& prefs) { return prefs.getString(Constantss::kMusic) != Constantss::kMusicOff; }

void MusicChoice::onActivate() {
  if (!musicWanted(prefs())) object().require<engine::AudioSource>().volume = 0;
}

void registerMusicChoice(engine::TypeRegistry& registry) { registry.add<MusicChoice>("MusicChoice"); }

#pragma once
// Plays one level file's taps with the real game: the game's level scene (camera, level manager,
// level screen) holding just that level, in the headless runtime.
#include <string>
#include <vector>

#include "app/levels/tap_player.h"
#include "engine/harness.h"
#include "gameplay/level_file.h"

namespace levels {

struct LevelPlayOptions {
  /// The saved level index the scene starts with (what the level screen shows and reacts to).
  int levelIndex = 0;
  /// The level scene to adapt, relative to the asset folder.
  std::string sceneFile = "scenes/level.json";
  TapPlayOptions taps;
};

/// A fresh harness for playing levels: the game's types registered, its asset folder, console
/// lines kept off stdout.
engine::Harness makePlayHarness();

/// Loads the level scene with `level` as its only level object (the shipped levels left out) and
/// plays the taps, cars by id in order. Loading replaces whatever scene the harness had. Throws
/// engine::SceneError when the scene cannot be read or has no "GameManager" and "Levels" to
/// adapt; a level that goes wrong in play is reported in the result.
PlayResult playLevel(engine::Harness& harness, const LevelDesc& level, const std::vector<std::string>& carIds,
                     const LevelPlayOptions& options = {});

}  // namespace levels

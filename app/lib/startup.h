#pragma once
// Start-up shared by the executables, the tests and the benchmarks.
#include <string>

#include "engine/runtime.h"

namespace app {

/// Build indices of the game's scenes.
inline constexpr int kMenuBuildIndex = 1;
inline constexpr int kLevelBuildIndex = 2;

/// Registers every engine and game type, and the scene generators; installs a quiet analytics
/// client when none is installed (see installQuietAnalytics). Safe to call more than once.
void registerAllTypes();

/// The game's build list (0 start, 1 menu, 2 level) and asset folder.
engine::RuntimeOptions gameRuntimeOptions();

/// The connectivity probe of the page: a file next to the page on its own server (a cross-origin
/// probe could not read its answer).
inline constexpr const char* kPageProbePath = "probe";

/// The scene the game opens first.
inline constexpr int kStartScene = 0;

/// Opens level `number` (1 for the first) in the level scene now, as the menu's level selection
/// does: it becomes the saved level to play ("Level1", in level mode 0), unlocked or not.
/// std::out_of_range, naming the levels there are, when the game has no such level;
/// engine::SceneError when the level scene cannot be loaded.
void openLevelNow(engine::Runtime& rt, int number);

/// $XDG_DATA_HOME/vexlot, else ~/.local/share/vexlot, else ./vexlot-data.
std::string defaultDataDir();

}  // namespace app

#pragma once
// Start-up shared by the executables, the tests and the benchmarks.
#include <string>

#include "engine/runtime.h"
#include "state/scene_index.h"
#include "state/scene_index.h"

namespace app {

/// Registers every engine and game type, the scene generators and the characters the game's
/// texts hold (kTextCharacters); installs a quiet analytics client when none is installed (see
/// installQuietAnalytics). Safe to call more than once.
void registerAllTypes();

/// The characters beyond printable ASCII that the game shows: the menu's marks (play, back,
/// music, settings), the render demo's turn arrow, the consent form's close cross. The window
/// makes their glyphs ahead and then lets the font files go (engine::addTextCharacters).
inline constexpr const char* kTextCharacters = "\u25B6\u25C0\u266A\u2699\u21BB\u00D7";

/// The game's build list (state/scene_index.h names its indices) and asset folder.
engine::RuntimeOptions gameRuntimeOptions();

/// The connectivity probe of the page: a file next to the page on its own server (a cross-origin
/// probe could not read its answer).
inline constexpr const char* kPageProbePath = "probe";

/// Opens level `number` (1 for the first) in the level scene now, as the menu's level selection
/// does: it becomes the saved level to play ("Level1", in level mode 0), unlocked or not.
/// std::out_of_range, naming the levels there are, when the game has no such level;
/// engine::SceneError when the level scene cannot be loaded.
void openLevelNow(engine::Runtime& rt, int number);

/// $XDG_DATA_HOME/vexlot, else ~/.local/share/vexlot, else ./vexlot-data.
std::string defaultDataDir();

}  // namespace app

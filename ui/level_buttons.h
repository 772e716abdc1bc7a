#pragma once
// The menu's level list, generated from the shipped level files, so the level buttons, their
// watch-video offers and the moves table always match the levels the game ships.
//
// The shipped levels are levels/level_000.json, level_001.json, ... under the asset folder, up to
// the first missing number; each file is read and checked once per runtime by gameplay's LevelFiles, which
// gives its move budget. A broken level file rejects the menu scene like any broken scene file.
// Fewer than kMinimumLevelButtons levels write one console warning (the level advance reaches
// index 38, so the menu needs 39 buttons).
//
// Two scene generators share that list:
//
//   { "generate": "levelButtons", "name": "Content", "menu": "/MenuManager" }
//     The scroll view's content: a RectTransform stretched across the top of its parent, as tall
//     as the rows need, with a road drawn behind the buttons and one button "Level <i>" per level
//     (prefab "level_button"), level 0 at the bottom left, climbing up in rows of three that turn
//     at each end. Button i calls OnLevelClickedBtn(i) and its offer "Level <i>/WatchAd"
//     OnWatchVideo, both on the VX_MenuManager at "menu" (default "/MenuManager"). Buttons start
//     locked: not interactable, lock cover on, everything else off.
//
//   { "generate": "menuLevels", "name": "MenuManager", "buttons": "/Canvas/.../Content",
//     "components": [ { "type": "VX_MenuManager", ...hand-wired fields... }, ... ] }
//     The object carrying VX_MenuManager: its VX_Levels, watchAd and MoveToComplete are filled
//     with "<buttons>/Level <i>", "<buttons>/Level <i>/WatchAd" and the move budgets, by level
//     index. Writing any of those three by hand is an error. "buttons" is a path from the scene
//     root ("/...") because a generated object reads its paths from its own root.
//
// Other keys of both entries ("name", "active", "children", "components", "set", ...) apply to
// the generated object as for any OBJECT of a scene file.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

inline constexpr int kMinimumLevelButtons = 39;

struct ShippedLevel {
  std::string file;  ///< asset path, "levels/level_007.json"
  int moves = 0;     ///< the level's move budget
};

/// The shipped levels by level index, read from the runtime's asset folder. Throws
/// LevelFileError for a level file that does not load.
std::vector<ShippedLevel> findShippedLevels(engine::Runtime& rt);

/// The content object of "levelButtons" for `levels` (entry keys as above).
nlohmann::json levelButtonsJson(const std::vector<ShippedLevel>& levels, const nlohmann::json& entry);
/// The manager object of "menuLevels" for `levels` (entry keys as above). Throws SceneError for
/// a missing "buttons", a missing VX_MenuManager component or a hand-written generated field.
nlohmann::json menuLevelsJson(const std::vector<ShippedLevel>& levels, const nlohmann::json& entry);

/// Registers the scene generators "levelButtons" and "menuLevels".
void registerLevelButtonGenerators();

#pragma once
// Level files: a compact, hand-editable JSON description of one puzzle level, and the builder that
// turns it into a level object of the level scene.
//
// HOW A SCENE INCLUDES A LEVEL
//   In a scene file, an entry of "objects" (or of any "children"):
//     { "generate": "level", "file": "levels/level_000.json", "name": "Level 0" }
//   expands into the level object: inactive (VexlotManager activates the one the saved state asks
//   for), carrying VexlotLevelManager with MoveToComplete from the file's "moves". Other keys of
//   the entry ("name", "active", "position", "rotation", "scale", "tag", "layer", "set",
//   "children", "components", "comment") apply to the level object as for any OBJECT; without
//   "name" it is named after the file ("level_000"). List the level objects in the manager by
//   level index: { "type": "VexlotManager", "Levels": ["Levels/Level 0", "Levels/Level 1", ...] }.
//   Loading the scene reads and checks the file (a broken one fails the load, naming both files);
//   the lot itself is built by LevelContent when the level object is first switched on, so a
//   scene of many levels loads fast and only the level played has cars.
//   The level needs a main camera that sees its lot: the boards lie on the ground plane (y = 0)
//   around the origin within x -6..6, z -10..10 (cars drive on beyond the exits, off the board);
//   a LotCamera on the camera frames each lot's ground (lotGroundBounds) on the screen.
//   The level object's children: "Confetti" (VexlotLevelManager.ParticleConfetti) and, once
//   built, "Lot" with "Ground" (one piece of asphalt on a kerb), "Bays/<car>", "Paths/<car>/<n>", "Cars/<car>", "Exits/<exit>",
//   "Coins/<n>", "Lanes/<n>" (the roads the cars drive, drawn under the bays). Each car's "Arrow"
//   (its CarController.pointingArrow) is a bent arrow in the shape of its route.
//
// THE FILE (coordinates are [x, z] on the ground, world units; headings are degrees about the up
// axis, 0 = +Z ("north", up the screen), 90 = +X (right)):
//   {
//     "comment": "free text, ignored (allowed in every object)",
//     "moves": 6,                       // the move budget, more than the number of cars
//     "cars": [
//       { "id": "red",                  // unique, no "/"
//         "spot": [0, -2],              // parking spot: the path's first waypoint
//         "heading": 0,                 // optional, default 0
//         "size": [1.1, 2.2],           // optional [width, length], default [1.1, 2.2]
//         "color": "#e04848",           // optional "#rrggbb", default from a palette
//         "path": [[0, 6], [0, 14]] }   // waypoints after the spot
//     ],
//     "exits": [ { "id": "north", "at": [0, 10], "size": [12, 0.6], "heading": 0 } ],
//     "coins": [ { "at": [0, 4] } ]     // optional
//   }
// Rules checked at load: the first leg runs straight ahead along the heading; legs are at least
// 0.25 long; each path crosses an exit gate and ends clear of every gate by enough that the car's
// contact with the gate ends, and its 0.3 s exit run is over, before the path does; cars do not
// overlap each other or a gate at their spots; the budget exceeds the number of cars (the move
// that leaves 0 fails the level, even when it sends the last car out).
// A broken file is a LevelFileError naming the file, the car or exit, and the field.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/runtime.h"
#include "lot/level_desc.h"

class LevelFileError : public std::runtime_error {
 public:
  explicit LevelFileError(const std::string& what) : std::runtime_error(what) {}
};

/// The car colours, handed out in this order to cars that name none (and picked from by the level
/// generator).
inline constexpr const char* kCarPalette[] = {"#e04848", "#3f7fe6", "#4cbf66", "#f2c230", "#9b59d6", "#f08a24",
                                              "#2bb8b8", "#ec6fa8", "#8fc23a", "#5b6ee1", "#d9553b", "#39a0d8"};
/// Colour `index` of the palette, counting round.
engine::Color carPaletteColor(size_t index);

/// Reads and checks a level file at a file-system path; `label` names it in errors (the path when
/// empty). Throws LevelFileError.
LevelDesc loadLevelFile(const std::string& path, const std::string& label = {});
/// The level files a runtime has parsed and checked, by asset path ("levels/level_003.json"). The
/// scene load that checks a level, the lot later built from it and the menu's list share one
/// parse: a file is parsed again only when its text has changed (tools rewrite one file).
class LevelFiles : public engine::FrameSystem {
 public:
  explicit LevelFiles(engine::Runtime& rt) : rt_(rt) {}
  /// Throws LevelFileError; a file that fails is not remembered.
  const LevelDesc& get(const std::string& assetPath);

 private:
  struct Parsed {
    std::string text;
    LevelDesc level;
  };
  engine::Runtime& rt_;
  std::map<std::string, Parsed> parsed_;
};

/// Same for JSON text already read.
LevelDesc parseLevelText(const std::string& text, const std::string& label);
/// Same for parsed JSON.
LevelDesc parseLevel(const nlohmann::json& file, const std::string& label);

/// The level's lot, the OBJECT "Lot" described above, for a checked level; uses the prefabs "car",
/// "exit" and "coin". Its references are written "Lot/...": relative to the lot when it is
/// instantiated on its own, relative to the level object when it is one of its children.
nlohmann::json levelLotJson(const LevelDesc& level);
/// The whole level object with its lot already in it (for tools; the scene generator leaves the
/// lot to LevelContent). Its references are relative to its own root.
nlohmann::json levelToObjectJson(const LevelDesc& level);

/// The lot's ground ([x, z]): under every spot, every stretch of road before the last one out, and
/// out to the gates' outer faces. The lot's "Ground" covers it, and the level scene's camera frames it.
void lotGroundBounds(const LevelDesc& level, engine::Vec2& lo, engine::Vec2& hi);

/// Asset path of the shipped level file for a level index: "levels/level_007.json".
std::string levelFileName(int levelIndex);

/// Registers the scene generator "level" described above. The file is read through the runtime's
/// asset folder.
void registerLevelGenerator();

#pragma once
// Scene and prefab files (JSON under assets/).
//
// A scene file:  { "objects": [ OBJECT, ... ] }
// OBJECT:        { "name": "Car", "tag": "Player", "layer": 0, "active": true,
//                  "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                  "components": [ { "type": "CarController", "enabled": false, "speed": 5, ... } ],
//                  "children": [ OBJECT, ... ] }
// Prefab use:    { "prefab": "car", ...OBJECT keys override the prefab root, "components" and
//                  "children" add to it, and "set": { "Body/Arrow": { "active": false,
//                  "Shape": { "color": "#ff0000" } } } overrides below it ("" is the root) }
// Generated:     { "generate": "level", ...keys for the generator } expands through a registered
//                  generator into an OBJECT, read like a file of its own: its relative paths start
//                  at the generated object's root, wherever the scene places it.
// References are object paths. A path starting with "/" is from the scene root; any other path is
// from the root of the file it is written in (the prefab's own root inside a prefab, the scene
// root in a scene), "" naming that root itself.
//
// A broken file is rejected as a whole with one SceneError naming the file, the place (a JSON
// pointer) and the cause; nothing of it is left in the runtime.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace engine {

class Runtime;

class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

class SceneLoader {
 public:
  /// Expands a "generate" entry into an OBJECT. Throws SceneError for bad input.
  using Generator = std::function<nlohmann::json(const nlohmann::json& entry, Runtime& rt)>;
  static void registerGenerator(const std::string& kind, Generator fn);

  explicit SceneLoader(Runtime& rt);
  ~SceneLoader();

  /// Reads a scene file (path relative to the asset folder) into a scene that is not live yet.
  std::unique_ptr<Scene> loadScene(const std::string& relativePath, int buildIndex);
  /// Same, from text already read; `label` names it in errors.
  std::unique_ptr<Scene> loadSceneText(const std::string& text, const std::string& label, int buildIndex);
  /// Instantiates a prefab file into a scene (under parent, or as a root), activating it when its
  /// place is active.
  Object& instantiate(const std::string& prefab, Scene& scene, Object* parent = nullptr);
  /// Instantiates an OBJECT description (prefab use, generated or plain) the same way.
  Object& instantiateJson(const nlohmann::json& object, const std::string& label, Scene& scene, Object* parent = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Deepest nesting of arrays and objects a JSON text may have. The game's own files nest about 16
/// deep; a limit keeps the recursive walks over parsed values (copies, generators) off the end of
/// the stack.
inline constexpr int kMaxJsonDepth = 64;

/// Reads a JSON file (a regular file of at most kMaxInputFileBytes, see file_read.h); throws
/// SceneError naming the file and the line of a syntax error, or why it cannot be read.
nlohmann::json readJsonFile(const std::string& path, const std::string& label);
/// The offset of the first bracket in `text` that nests deeper than kMaxJsonDepth, or npos.
/// Brackets inside strings do not count. For readers with their own error type.
size_t jsonTooDeepAt(const std::string& text);
/// Parses JSON text, refusing nesting deeper than kMaxJsonDepth; throws SceneError as above.
nlohmann::json parseJsonText(const std::string& text, const std::string& label);

}  // namespace engine

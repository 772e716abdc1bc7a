/*
 * Probes the asset folder for numbered level files and turns one scene entry into a parent object
 * with a "level" entry per file, each naming a generator in its turn. Finding no file at all is an
 * error.
 */
#include "gameplay/level_set.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "gameplay/level_file.h"

std::vector<std::string> shippedLevelFiles(const engine::Runtime& rt) {
  std::vector<std::string> files;
  for (int i = 0;; ++i) {
    std::string rel = levelFileName(i);
    // The first missing number ends the list: with 0, 1 and 3 present, only 0 and 1 are returned.
    if (!std::filesystem::exists(rt.assetPath(rel))) break;
    files.push_back(rel);
  }
  return files;
}

void registerLevelSetGenerator() {
  engine::SceneLoader::registerGenerator("levels", [](const nlohmann::json& entry, engine::Runtime& rt) {
    nlohmann::json object = {{"name", "Levels"}};
    // Keys of the entry override the default name; "children" is held back so that it cannot
    // replace the level list.
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (it.key() != "generate" && it.key() != "children") object[it.key()] = *it;
    std::vector<std::string> files = shippedLevelFiles(rt);
    if (files.empty()) throw engine::SceneError("no level files found (" + levelFileName(0) + ")");
    // Level objects come first, so child i is level index i.
    nlohmann::json children = nlohmann::json::array();
    for (const std::string& f : files) children.push_back({{"generate", "level"}, {"file", f}});
    if (auto extra = entry.find("children"); extra != entry.end() && extra->is_array())
      for (const auto& c : *extra) children.push_back(c);
    object["children"] = children;
    return object;
  });
}

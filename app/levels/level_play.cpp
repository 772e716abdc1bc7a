/*
 * Plays a level by writing it and an adapted copy of the level scene into the harness's data
 * folder, then loading that copy and tapping through it. The scene names the level by its file
 * path, so both files must be complete before the load, and the saved preferences are set before
 * it too. The file names are fixed, so a later play with the same data folder overwrites them.
 */
#include "app/levels/level_play.h"

#include <algorithm>
#include <fstream>

#include "app/levels/level_writer.h"
#include "app/lib/startup.h"
#include "engine/prefs.h"
#include "engine/scene_loader.h"
#include "state/constantss.h"

namespace levels {

namespace {

using nlohmann::json;

// Shared by the child object, the manager's list and the path given to playTaps, which must agree.
constexpr const char* kLevelName = "level";

json* findObject(json& objects, const std::string& name) {
  if (!objects.is_array()) return nullptr;
  for (json& o : objects)
    if (o.is_object() && o.value("name", "") == name) return &o;
  return nullptr;
}

// The level scene with `levelFile` as its only level, at `levelIndex` of the manager's list (the
// places before it hold empty objects).
json singleLevelScene(engine::Runtime& rt, const std::string& sceneFile, const std::string& levelFile, int levelIndex) {
  json scene = engine::readJsonFile(rt.assetPath(sceneFile), sceneFile);
  json* objects = scene.is_object() && scene.contains("objects") ? &scene["objects"] : nullptr;
  json* manager = objects ? findObject(*objects, "GameManager") : nullptr;
  json* holder = objects ? findObject(*objects, "Levels") : nullptr;
  if (!manager || !holder) throw engine::SceneError(sceneFile + ": no \"GameManager\" and \"Levels\" objects to put the level in");
  json* managerComponent = nullptr;
  if (manager->contains("components") && (*manager)["components"].is_array())
    for (json& c : (*manager)["components"])
      if (c.is_object() && c.value("type", "") == "VexlotManager") managerComponent = &c;
  if (!managerComponent) throw engine::SceneError(sceneFile + ": \"GameManager\" carries no VexlotManager");
  // Both arrays grow in step. With levelIndex 2 the list is "Levels/unused 0", "Levels/unused 1",
  // "Levels/level", so the real level sits at index 2.
  json children = json::array(), list = json::array();
  for (int i = 0; i < levelIndex; ++i) {
    children.push_back({{"name", "unused " + std::to_string(i)}, {"active", false}});
    list.push_back("Levels/unused " + std::to_string(i));
  }
  children.push_back({{"generate", "level"}, {"file", levelFile}, {"name", kLevelName}});
  list.push_back(std::string("Levels/") + kLevelName);
  *holder = {{"name", "Levels"}, {"children", std::move(children)}};
  (*managerComponent)["Levels"] = std::move(list);
  return scene;
}

}  // namespace

engine::Harness makePlayHarness() {
  app::registerAllTypes();
  return engine::Harness(app::gameRuntimeOptions());
}

PlayResult playLevel(engine::Harness& h, const LevelDesc& level, const std::vector<std::string>& carIds, const LevelPlayOptions& options) {
  const std::string levelFile = h.dataDir() + "/play_level.json";
  const std::string sceneFile = h.dataDir() + "/play_scene.json";
  if (!writeLevelFile(levelFile, level)) throw engine::SceneError(levelFile + ": cannot write the level for play");
  {
    // The block closes the stream before the scene is loaded, and the flush turns a failed open or
    // write into an error here, not a cut-off scene later.
    std::ofstream out(sceneFile, std::ios::binary | std::ios::trunc);
    out << singleLevelScene(h.runtime(), options.sceneFile, levelFile, std::max(0, options.levelIndex)).dump();
    if (!out.flush()) throw engine::SceneError(sceneFile + ": cannot write the scene for play");
  }
  engine::Prefs& prefs = h.prefs();
  prefs.setInt(Constantss::kModeNo, 0);
  // Clamped the same way as the index given to singleLevelScene, so the saved index points at the
  // real level and not at a placeholder.
  prefs.setInt(Constantss::kLevel1, std::max(0, options.levelIndex));
  prefs.setInt(Constantss::kTutorial, 1);
  // The harness may have played another level before, so its console lines and time scale are
  // reset first.
  h.console().clear();
  h.runtime().setTimeScale(1);
  h.loadSceneFile(sceneFile);
  h.stepFrames(1);
  return playTaps(h, std::string("Levels/") + kLevelName, carIds, options.taps);
}

}  // namespace levels

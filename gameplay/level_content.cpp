/*
 * Copies the checked level out of LevelFiles, instantiates its lot under this object, and sets
 * built_ last, so a throw before that leaves level() null.
 */
#include "gameplay/level_content.h"

#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "gameplay/level_file.h"

void LevelContent::onCreate() {
  level_ = runtime().system<LevelFiles>().get(file);
  engine::SceneLoader loader(runtime());
  loader.instantiateJson(levelLotJson(level_), file, object().scene(), &object());
  built_ = true;
}

void registerLevelContent(engine::TypeRegistry& registry) {
  registry.add<LevelContent>("LevelContent").field("file", &LevelContent::file);
}

#include "gameplay/level_content.h"

#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "gameplay/level_file.h"

void LevelContent::onCreate() {
  const LevelDesc level = loadLevelFile(runtime().assetPath(file), file);
  engine::SceneLoader loader(runtime());
  loader.instantiateJson(levelLotJson(level), file, object().scene(), &object());
}

void registerLevelContent(engine::TypeRegistry& registry) {
  registry.add<LevelContent>("LevelContent").field("file", &LevelContent::file);
}

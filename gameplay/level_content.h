#pragma once
// `LevelContent`: builds a level object's lot (ground, bays, paths, cars, exits, coins) from its
// level file the first time the level object is switched on. The level scene holds one level
// object per level index but plays one, so only that one is built; loading the scene reads and
// checks every level file (errors are load errors then) but makes no cars.
#include <string>

#include "engine/behaviour.h"
#include "lot/level_desc.h"

namespace engine {
class TypeRegistry;
}

class LevelContent : public engine::Behaviour {
 public:
  /// Asset path of the level file ("levels/level_003.json").
  std::string file;

  /// First activation of the level object: takes the level as the scene load checked it (the
  /// runtime's LevelFiles) and adds the child "Lot" (see gameplay/level_file.h), switched on with
  /// the level. A file that does not read (a LevelContent written by hand into a scene) is a load
  /// error reported by the engine for this call; the level then has no cars.
  void onCreate() override;

  /// The level the lot was built from; null until it is built (or when its file failed to read).
  const LevelDesc* level() const { return built_ ? &level_ : nullptr; }

 private:
  LevelDesc level_;
  bool built_ = false;
};

/// Registers "LevelContent" with its field file.
void registerLevelContent(engine::TypeRegistry& registry);

/*
 * Keeps the game's sprite recipes in one process-wide list, made on first use; registering a name
 * again replaces its recipe in place, so its position never changes.
 */
#include "engine/sprite_recipe.h"

namespace engine {

namespace {
std::vector<std::pair<std::string, SpriteRecipe>>& sprites() {
  static std::vector<std::pair<std::string, SpriteRecipe>> all;
  return all;
}
}  // namespace

void registerSprite(const std::string& name, SpriteRecipe recipe) {
  for (auto& [n, r] : sprites())
    if (n == name) {
      r = std::move(recipe);
      return;
    }
  sprites().emplace_back(name, std::move(recipe));
}

const std::vector<std::pair<std::string, SpriteRecipe>>& registeredSprites() { return sprites(); }

}  // namespace engine

#pragma once
// The game's own icons for the sprite atlas, as recipes (engine/sprite_recipe.h): "coin", "lock"
// and "hand" (a pointing hand for tutorials).

namespace app {

/// Registers the game's icons. Safe to call more than once.
void registerGameSprites();

}  // namespace app

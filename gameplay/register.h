#pragma once
// Registration of the puzzle's behaviours and of the "level" scene generator (called by app/lib).
namespace engine {
class TypeRegistry;
}

void registerCarController(engine::TypeRegistry& registry);
void registerVexlotManager(engine::TypeRegistry& registry);
void registerVexlotLevelManager(engine::TypeRegistry& registry);
/// "PingPongMovement" and "PingPongFront".
void registerPingPongNudges(engine::TypeRegistry& registry);
void registerCoinHandler(engine::TypeRegistry& registry);
void registerDisabler(engine::TypeRegistry& registry);
void registerLevelContent(engine::TypeRegistry& registry);
/// Registers the scene-loader generator "level" (see gameplay/level_file.h).
void registerLevelGenerator();
/// Every behaviour of gameplay/ and the "level" generator at once.
void registerGameplay(engine::TypeRegistry& registry);

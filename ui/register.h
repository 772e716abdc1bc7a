#pragma once
// Registration of the screens' behaviours with the type registry (called once by app/lib).
namespace engine {
class TypeRegistry;
}

/// "VexlotUiManager": fields under their editor names, button methods under their names.
void registerVexlotUiManager(engine::TypeRegistry& registry);
/// "RewardPref" with its method "RewardPrefSet" (int).
void registerRewardPref(engine::TypeRegistry& registry);
/// Every behaviour of ui/ at once.
void registerUiScreens(engine::TypeRegistry& registry);

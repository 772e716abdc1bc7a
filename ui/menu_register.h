#pragma once
// Registration of the menu and reward screens' behaviours and of the menu scene's generators
// (called once at start-up; safe to call again).
namespace engine {
class TypeRegistry;
}

/// "VX_MenuManager", "ScrollerHandler", "RewardedVideoAdz", "WatchVideoHandler", "XRewardSlider"
/// and "PointerSweep" with their fields and button methods, and the scene generators
/// "levelButtons" and "menuLevels" (see ui/level_buttons.h).
void registerMenuScreens(engine::TypeRegistry& registry);

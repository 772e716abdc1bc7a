#pragma once
// The game's three scenes by build index, named once for every layer that loads one. The build
// list the program gives the runtime (app/lib/startup.cpp) holds their files in this order.

inline constexpr int kStartScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kLevelScene = 2;

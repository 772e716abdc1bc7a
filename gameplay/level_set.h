#pragma once
// The shipped levels as one list: level index i is the file levels/level_iii.json, numbered from 0
// without gaps. Scenes use it so that adding a level file is all it takes to ship a level:
//
//   {"generate": "levels", "name": "Levels"}
//     an object "Levels" with one level object per shipped level file, in level-index order
//   "Levels": {"childrenOf": "Levels"}
//     a manager's list of those level objects
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

/// Asset paths of the shipped level files, by level index.
std::vector<std::string> shippedLevelFiles(const engine::Runtime& rt);

/// Registers the scene-loader generator "levels".
void registerLevelSetGenerator();

#pragma once
// Reading a whole file: the one way the engine and the game read scene, prefab, level and font files.
#include <optional>
#include <string>

namespace engine {

/// The bytes of the file at `path`, read in binary; empty when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace engine

#pragma once
// Writes a level in the level file format (gameplay/level_file.h), laid out for people: one car,
// exit or coin per line, coordinates rounded to hundredths.
#include <string>

#include "gameplay/level_file.h"

namespace levels {

/// The file text of `level`; a non-empty `comment` becomes its "comment". Reading the text back
/// with gameplay's parser gives the same level (to the rounding).
std::string levelToText(const LevelDesc& level, const std::string& comment = {});

/// Writes the text to a file; false when it cannot be written.
bool writeLevelFile(const std::string& path, const LevelDesc& level, const std::string& comment = {});

}  // namespace levels

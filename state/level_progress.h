#pragma once
// The saved-state rules the screens share: the level advance, the coin balance and how the balance
// and the level number are written on screen. Every call reads the store when it acts.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class Console;
class Prefs;
}

/// The highest level index from which the level advance still moves on (so it stops at 38).
inline constexpr int32_t kLastAdvancingLevel = 37;

/// Level advance of Next and Home on the complete screen. Only when "ModeNo" is 0 and "Level1" is
/// at most 37: the unlocked index ("Level1_Unlocked") goes up by one if "Level1" is at least the
/// unlocked index, then "Level1" goes up by one. Otherwise neither key changes.
void advanceLevel(engine::Prefs& prefs);

/// The level index stored under `key` ("Level1", "Level2", "Level1_Unlocked"), brought into the
/// shipped list of `levelCount` levels when it is outside it (a damaged or edited store): below it
/// becomes the first level, past it the last, with one warning line on `console` naming the key
/// and both values; with `storeBack` the corrected index is stored. With no levels, the stored
/// value as it is.
int32_t levelIndexInRange(engine::Prefs& prefs, const char* key, size_t levelCount, engine::Console& console, bool storeBack = true);

/// Adds `amount` to the coin balance ("TotalCash") and stores it; the result saturates at the
/// int32 limits instead of wrapping. Returns the new balance.
int32_t addCoins(engine::Prefs& prefs, int32_t amount);

/// The coin balance as the screens show it: decimal value, a blank and a dollar sign ("150 $").
std::string coinLabel(int32_t balance);
/// The level number the player sees for a level index: index + 1, in decimal (no overflow).
std::string levelLabel(int32_t levelIndex);

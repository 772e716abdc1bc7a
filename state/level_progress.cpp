/*
 * Works directly on the saved level and coin keys, keeping no state between calls; the two label
 * functions only format the number they are given.
 */
#include "state/level_progress.h"

#include <algorithm>
#include <limits>

#include "engine/console.h"
#include "engine/prefs.h"
#include "state/constantss.h"

void advanceLevel(engine::Prefs& prefs) {
  if (prefs.getInt(Constantss::kModeNo) != 0) return;
  int32_t level = prefs.getInt(Constantss::kLevel1);
  if (level > kLastAdvancingLevel) return;
  int32_t unlocked = prefs.getInt(Constantss::kLevel1Unlocked);
  // Level 5 with unlocked 5 makes both 6; replaying level 2 with unlocked 5 moves only the level,
  // to 3.
  if (level >= unlocked) prefs.setInt(Constantss::kLevel1Unlocked, unlocked + 1);  // unlocked <= 37 here
  prefs.setInt(Constantss::kLevel1, level + 1);
}

int32_t levelIndexInRange(engine::Prefs& prefs, const char* key, size_t levelCount, engine::Console& console, bool storeBack) {
  const int32_t stored = prefs.getInt(key);
  if (levelCount == 0 || (stored >= 0 && static_cast<size_t>(stored) < levelCount)) return stored;
  // With 40 levels a stored 55 becomes 39 and a stored -3 becomes 0; the count is not zero here,
  // so subtracting 1 cannot wrap.
  const int32_t index = stored < 0 ? 0 : static_cast<int32_t>(std::min<size_t>(levelCount, std::numeric_limits<int32_t>::max()) - 1);
  console.warning(std::string("saved \"") + key + "\" " + std::to_string(stored) + " is outside the level list (" + std::to_string(levelCount) +
                  " levels); using " + std::to_string(index));
  if (storeBack) prefs.setInt(key, index);
  return index;
}

int32_t addCoins(engine::Prefs& prefs, int32_t amount) {
  // Summed in 64 bits, since signed 32-bit overflow would be undefined before the clamp could act.
  int64_t sum = int64_t{prefs.getInt(Constantss::kTotalCash)} + amount;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  auto balance = static_cast<int32_t>(sum);
  prefs.setInt(Constantss::kTotalCash, balance);
  return balance;
}

std::string coinLabel(int32_t balance) { return std::to_string(balance) + " $"; }

std::string levelLabel(int32_t levelIndex) { return std::to_string(int64_t{levelIndex} + 1); }

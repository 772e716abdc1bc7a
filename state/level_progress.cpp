#include "state/level_progress.h"

#include <algorithm>
#include <limits>

#include "engine/prefs.h"
#include "state/constantss.h"

void advanceLevel(engine::Prefs& prefs) {
  if (prefs.getInt(Constantss::kModeNo) != 0) return;
  int32_t level = prefs.getInt(Constantss::kLevel1);
  if (level > kLastAdvancingLevel) return;
  int32_t unlocked = prefs.getInt(Constantss::kLevel1Unlocked);
  if (level >= unlocked) prefs.setInt(Constantss::kLevel1Unlocked, unlocked + 1);  // unlocked <= 37 here
  prefs.setInt(Constantss::kLevel1, level + 1);
}

int32_t addCoins(engine::Prefs& prefs, int32_t amount) {
  int64_t sum = int64_t{prefs.getInt(Constantss::kTotalCash)} + amount;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  auto balance = static_cast<int32_t>(sum);
  prefs.setInt(Constantss::kTotalCash, balance);
  return balance;
}

std::string coinLabel(int32_t balance) { return std::to_string(balance) + " $"; }

std::string levelLabel(int32_t levelIndex) { return std::to_string(int64_t{levelIndex} + 1); }

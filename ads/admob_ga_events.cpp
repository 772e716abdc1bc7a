/*
 * Looks up an enumerator's spelling in a table generated from the event list, so a value serves
 * directly as its index there; out-of-range values yield an empty view.
 */
#include "ads/admob_ga_events.h"

#include <iterator>

std::string_view enumeratorName(AdmobGAEvents value) {
  static constexpr std::string_view kNames[] = {
#define VEXLOT_ADMOB_GA_NAME(name) #name,
      VEXLOT_ADMOB_GA_EVENTS(VEXLOT_ADMOB_GA_NAME)
#undef VEXLOT_ADMOB_GA_NAME
  };
  static_assert(std::size(kNames) == kAdmobGAEventCount);
  auto i = static_cast<int32_t>(value);
  return i >= 0 && i < kAdmobGAEventCount ? kNames[i] : std::string_view{};
}

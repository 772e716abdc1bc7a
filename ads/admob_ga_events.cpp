/*
 * Builds two constant text tables from the event list and reads both through one bounds-checked
 * lookup.
 */
#include "ads/admob_ga_events.h"

#include <iterator>

namespace {

template <size_t N>
std::string_view at(const std::string_view (&table)[N], AdmobGAEvents value) {
  // Stops the build when a table's length and the count differ, so the range check below also
  // bounds the array.
  static_assert(N == kAdmobGAEventCount);
  auto i = static_cast<int32_t>(value);
  // Value 80 reads row 80, while -1 and 168 give an empty view.
  return i >= 0 && i < kAdmobGAEventCount ? table[i] : std::string_view{};
}

}  // namespace

std::string_view enumeratorName(AdmobGAEvents value) {
  static constexpr std::string_view kNames[] = {
#define VEXLOT_ADMOB_GA_NAME(name, eventName) #name,
      VEXLOT_ADMOB_GA_EVENTS(VEXLOT_ADMOB_GA_NAME)
#undef VEXLOT_ADMOB_GA_NAME
  };
  return at(kNames, value);
}

std::string_view eventName(AdmobGAEvents value) {
  static constexpr std::string_view kEventNames[] = {
#define VEXLOT_ADMOB_GA_EVENT_NAME(name, eventName) eventName,
      VEXLOT_ADMOB_GA_EVENTS(VEXLOT_ADMOB_GA_EVENT_NAME)
#undef VEXLOT_ADMOB_GA_EVENT_NAME
  };
  return at(kEventNames, value);
}

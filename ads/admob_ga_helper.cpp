/*
 * Turns an event value into at most one console line: GA_Log picks the text and LogGAEvent writes
 * it.
 */
#include "ads/admob_ga_helper.h"

#include "engine/console.h"
#include "engine/registry.h"

namespace {

constexpr std::string_view kOfflineLine = "ZQ >> Admob_iad_ShowCall_Offline";

}  // namespace

void AdmobGA_Helper::LogGAEvent(engine::Console& console, std::string_view log) { console.log(log); }

void AdmobGA_Helper::GA_Log(engine::Console& console, AdmobGAEvents log) {
  // Handled before the lookup because its table entry is empty, so the check below would write
  // nothing.
  if (log == AdmobGAEvents::InterstialOffline) {
    console.log(kOfflineLine);
    return;
  }
  std::string_view name = eventName(log);
  if (!name.empty()) LogGAEvent(console, name);
}

void registerAdmobGAHelper(engine::TypeRegistry& registry) { registry.add<AdmobGA_Helper>("AdmobGA_Helper"); }

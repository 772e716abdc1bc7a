#pragma once
// `AdmobGA_Helper`: writes named ad events as console lines. Nothing here reaches an analytics
// service, a file or the network.
//
// Event names: the table beside the enumerators (ads/admob_ga_events.h); 134 values have one.
#include <string_view>

#include "ads/admob_ga_events.h"
#include "engine/behaviour.h"

namespace engine {
class Console;
class TypeRegistry;
}  // namespace engine

class AdmobGA_Helper : public engine::Behaviour {
 public:
  /// Writes log as one console line, unchanged.
  static void LogGAEvent(engine::Console& console, std::string_view log);
  /// Writes the event name of log through LogGAEvent, the offline line for InterstialOffline, or
  /// nothing for a value without a name (values outside 0..167 included).
  static void GA_Log(engine::Console& console, AdmobGAEvents log);
};

/// Registers "AdmobGA_Helper" (no fields, no button methods: its operations are static).
void registerAdmobGAHelper(engine::TypeRegistry& registry);

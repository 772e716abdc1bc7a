/*
 * Fills an ad identifier record from a JSON object by matching each key against a table of member
 * pointers, so a new identifier needs its row there as well as its field.
 */
#include "ads/admob_id.h"

void engine::FieldCodec<AdmobId>::read(AdmobId& f, const nlohmann::json& j, FieldContext& ctx) {
  detail::expect(j.is_object(), "an object of ad unit identifiers");
  struct Key {
    const char* name;
    std::string AdmobId::*member;
  };
  static constexpr Key kKeys[] = {
      {"ADMOB_APP_ID", &AdmobId::ADMOB_APP_ID},
      {"ADMOB_BANNER_AD_ID", &AdmobId::ADMOB_BANNER_AD_ID},
      {"ADMOB_MEDIUMBANNER_AD_ID", &AdmobId::ADMOB_MEDIUMBANNER_AD_ID},
      {"ADMOB_INTERTITIAL_AD_ID", &AdmobId::ADMOB_INTERTITIAL_AD_ID},
      {"ADMOB_REWARDED_AD_ID", &AdmobId::ADMOB_REWARDED_AD_ID},
      {"ADMOB_AppOpen_AD_ID", &AdmobId::ADMOB_AppOpen_AD_ID},
  };
  // Collects into a local record, so an error thrown midway leaves f as it was.
  AdmobId out;
  for (auto& [key, value] : j.items()) {
    const Key* k = nullptr;
    for (const Key& candidate : kKeys)
      if (key == candidate.name) k = &candidate;
    if (!k) throw FieldError("unknown ad unit identifier key '" + key + "'");
    try {
      FieldCodec<std::string>::read(out.*(k->member), value, ctx);
    } catch (const FieldError& e) {
      // Rethrown with the key in front, so the message tells which entry failed.
      throw FieldError(key + ": " + e.what());
    }
  }
  f = std::move(out);
}

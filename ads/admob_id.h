#pragma once
// `AdmobId`: one record of ad unit identifiers, filled in on the ad manager in scene files.
//
// In scene files a record is an object with the six keys below (missing keys stay empty):
//   "AndroidAdmob_ID": { "ADMOB_APP_ID": "...", "ADMOB_BANNER_AD_ID": "...", ... }
// The code holds no identifier value.
#include <string>

#include "engine/field_codec.h"

struct AdmobId {
  std::string ADMOB_APP_ID;  ///< the app's identifier; no ad operation reads it
  std::string ADMOB_BANNER_AD_ID;
  std::string ADMOB_MEDIUMBANNER_AD_ID;
  std::string ADMOB_INTERTITIAL_AD_ID;
  std::string ADMOB_REWARDED_AD_ID;
  std::string ADMOB_AppOpen_AD_ID;

  friend bool operator==(const AdmobId&, const AdmobId&) = default;
};

/// Reads an object of the six string keys; an unknown key or a non-string value is a FieldError.
template <>
struct engine::FieldCodec<AdmobId> {
  static void read(AdmobId& f, const nlohmann::json& j, FieldContext& ctx);
};

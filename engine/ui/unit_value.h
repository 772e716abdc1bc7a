#pragma once
// A float that always lies within 0..1, for slider, scrollbar and scroll positions.
#include "engine/field_codec.h"

namespace engine {

class UnitValue {
 public:
  UnitValue(float v = 0) : value_(clamp(v)) {}  // NOLINT: implicit, like a float
  UnitValue& operator=(float v) {
    value_ = clamp(v);
    return *this;
  }
  operator float() const { return value_; }  // NOLINT
  float get() const { return value_; }

  /// Values below 0 become 0, above 1 become 1; NaN becomes 0.
  static float clamp(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

 private:
  float value_;
};

/// Written as a number; out-of-range numbers are clamped like any other assignment.
template <>
struct FieldCodec<UnitValue> {
  static void read(UnitValue& f, const nlohmann::json& j, FieldContext&) { f = detail::number(j); }
};

}  // namespace engine

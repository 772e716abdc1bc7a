#pragma once
// Range checks for numbers given on the command line: an out-of-range, infinite or NaN value is
// an error naming the option (CLI11 puts the option's name in front of the message).
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

namespace app {

/// The longest headless run or screenshot time: a week of game time.
inline constexpr double kMaxRunSeconds = 7.0 * 24 * 3600;
/// The furthest the local clock may be shifted: a century.
inline constexpr double kMaxClockOffset = 100.0 * 365 * 24 * 3600;

/// A number in [min, max] (finite), checked on the text before it is converted.
inline CLI::Validator finiteRange(double min, double max) {
  auto describe = [min, max] { return "a number from " + CLI::detail::to_string(min) + " to " + CLI::detail::to_string(max); };
  return CLI::Validator(
      [min, max, describe](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < min || v > max)
          return "'" + text + "' is not " + describe();
        return "";
      },
      "NUMBER in [" + CLI::detail::to_string(min) + ", " + CLI::detail::to_string(max) + "]");
}

}  // namespace app

#pragma once
// `Logging`: the ad code's free-text logger.
#include <string_view>

namespace engine {
class Console;
}

class Logging {
 public:
  Logging() = delete;
  /// Writes message as one console line, unchanged (an info line: the console's switch applies).
  static void Log(engine::Console& console, std::string_view message);
};

#pragma once
// Console lines from any thread for as long as the runtime lives: for the error an SDK reports
// after the behaviour that asked has gone with its scene (its port drops the answer, but the line
// must still be written). Nothing else goes through here; game state is reached only through a
// behaviour's port (engine/main_thread_port.h).
//
//   auto outlet = runtime().consoleOutlet();          // main thread
//   sdk->ask([outlet](Error e) { outlet->error("..."); });   // any thread, any time
#include <mutex>
#include <string>

namespace engine {

class Console;

class ConsoleOutlet {
 public:
  explicit ConsoleOutlet(Console& console) : console_(&console) {}
  /// Any thread. Writes an error line; false (nothing written) once the runtime is gone.
  bool error(const std::string& line);
  /// The runtime does this when it goes.
  void cut();

 private:
  std::mutex mutex_;
  Console* console_;
};

}  // namespace engine

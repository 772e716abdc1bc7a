#pragma once
// What an SDK continuation running on another thread may reach of its handler: the console and
// the main-thread queue, for as long as the handler lives. The handler cuts the link when it goes,
// so a continuation that arrives late (the scene is gone, the runtime is shutting down) does
// nothing.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
class Console;
class MainThreadQueue;
}  // namespace engine

class MainThreadLink {
 public:
  MainThreadLink(engine::Console& console, engine::MainThreadQueue& queue) : console_(&console), queue_(&queue) {}
  /// Posts fn to the main thread; false when the link is cut.
  bool post(std::function<void()> fn);
  /// Writes a console error line; false when the link is cut.
  bool error(const std::string& line);
  void cut();

 private:
  std::mutex mutex_;
  engine::Console* console_;
  engine::MainThreadQueue* queue_;
};

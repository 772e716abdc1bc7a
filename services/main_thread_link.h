#pragma once
// What an SDK continuation running on another thread may reach of its handler: the console and
// the main-thread queue, for as long as the handler lives. The handler cuts the link when it goes,
// so a continuation that arrives late (the scene is gone, the runtime is shutting down) does not
// touch a queue or console that may be gone with the runtime; work posted before that is tied to
// the handler and dropped by the queue when the handler is gone by the time it drains.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ref.h"

namespace engine {
class Behaviour;
class Console;
class MainThreadQueue;
}  // namespace engine

class MainThreadLink {
 public:
  MainThreadLink(engine::Console& console, engine::MainThreadQueue& queue) : console_(&console), queue_(&queue) {}
  /// Posts fn to the main thread, for `target`; false when the link is cut.
  bool post(engine::Ref<engine::Behaviour> target, std::function<void()> fn);
  /// Writes a console error line; false when the link is cut.
  bool error(const std::string& line);
  void cut();

 private:
  std::mutex mutex_;
  engine::Console* console_;
  engine::MainThreadQueue* queue_;
};

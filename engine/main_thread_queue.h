#pragma once
// The one way for work from other threads (SDK callbacks, web requests) to reach game state:
// post() from any thread, drained by the runtime on the main thread at the start of each frame.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
  }
  /// Runs everything posted so far (work posted while draining waits for the next drain).
  /// Returns the number of tasks run.
  size_t drain() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(pending_);
    }
    for (auto& fn : now) fn();
    return now.size();
  }
  size_t pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine

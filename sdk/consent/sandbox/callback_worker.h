#pragma once
// Where the consent sandbox delivers its callbacks. The seam lets a build without OS threads
// deliver them some other way later (from the frame loop, say); whatever the executor, work is
// never run inside the post() that queued it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace sdk::consent::sandbox {

class CallbackExecutor {
 public:
  virtual ~CallbackExecutor() = default;
  /// Queues work to run `delay` from now, after everything due earlier (same-time work keeps its
  /// order). Safe from any thread, including from inside running work.
  virtual void post(std::function<void()> work, std::chrono::milliseconds delay = {}) = 0;
};

/// One OS thread that runs posted work in order of due time. Work still queued when the worker is
/// destroyed is dropped; work that is running is finished first.
class WorkerThread final : public CallbackExecutor {
 public:
  WorkerThread();
  ~WorkerThread() override;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void post(std::function<void()> work, std::chrono::milliseconds delay = {}) override;
  /// Blocks until nothing is queued or running (also work queued by running work). Not from the
  /// worker itself.
  void waitIdle();
  /// True on the worker thread.
  bool onWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::multimap<Clock::time_point, std::function<void()>> queue_;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sdk::consent::sandbox

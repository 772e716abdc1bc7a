#include "sdk/ads/sandbox/dispatcher.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sdk::ads::sandbox {

namespace {

class InlineDispatcher final : public Dispatcher {
 public:
  void run(std::vector<Task>& batch) override {
    for (Task& t : batch) t();
  }
};

// Workers take tasks from one list; run() hands the batch over and waits until the last task has
// finished, so everything a task posts is in place when run() returns.
class WorkerDispatcher final : public Dispatcher {
 public:
  explicit WorkerDispatcher(int workers) {
    for (int i = 0; i < (workers < 1 ? 1 : workers); ++i) threads_.emplace_back([this] { work(); });
  }
  ~WorkerDispatcher() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void run(std::vector<Task>& batch) override {
    if (batch.empty()) return;
    std::unique_lock lock(mutex_);
    // One worker takes the tasks in order, so one ad's events keep their order with one worker.
    tasks_ = &batch;
    next_ = 0;
    unfinished_ = batch.size();
    wake_.notify_all();
    done_.wait(lock, [this] { return unfinished_ == 0; });
    tasks_ = nullptr;
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || (tasks_ && next_ < tasks_->size()); });
      if (stopping_) return;
      Task& task = (*tasks_)[next_++];
      lock.unlock();
      task();
      lock.lock();
      if (--unfinished_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  std::vector<Task>* tasks_ = nullptr;
  size_t next_ = 0;
  size_t unfinished_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::unique_ptr<Dispatcher> makeWorkerDispatcher(int workers) { return std::make_unique<WorkerDispatcher>(workers); }
std::unique_ptr<Dispatcher> makeInlineDispatcher() { return std::make_unique<InlineDispatcher>(); }

}  // namespace sdk::ads::sandbox

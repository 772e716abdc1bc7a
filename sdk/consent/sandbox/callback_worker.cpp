/*
 * Runs posted callbacks one at a time on a dedicated thread, in order of due time. post() and the
 * destructor change the queue or the stop flag under the mutex and then wake run(), which sleeps
 * until work is due. waitIdle() sleeps until run() reports an empty queue.
 */
#include "sdk/consent/sandbox/callback_worker.h"

namespace sdk::consent::sandbox {

// thread_ is the last member, so everything run() uses is constructed before the thread starts.
WorkerThread::WorkerThread() : thread_([this] { run(); }) {}

WorkerThread::~WorkerThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WorkerThread::post(std::function<void()> work, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    // multimap keeps equal keys in insertion order, so same-time work runs in the order posted.
    queue_.emplace(Clock::now() + delay, std::move(work));
  }
  wake_.notify_all();
}

void WorkerThread::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (queue_.empty() && !running_) || stop_; });
}

void WorkerThread::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) break;
    if (queue_.empty()) {
      idle_.notify_all();
      wake_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    if (first->first > Clock::now()) {
      wake_.wait_until(lock, first->first);
      continue;
    }
    std::function<void()> work = std::move(first->second);
    queue_.erase(first);
    running_ = true;
    // Released while the work runs, because work may call post(), which takes the same mutex.
    lock.unlock();
    work();
    work = nullptr;  // captured state goes before the worker reports idle
    lock.lock();
    running_ = false;
  }
  queue_.clear();
  running_ = false;
  idle_.notify_all();
}

}  // namespace sdk::consent::sandbox

/*
 * Collects tasks from any thread under a mutex and runs them in posting order, outside the lock,
 * when drained.
 */
#include "engine/main_thread_queue.h"

#include "engine/behaviour.h"

namespace engine {

void MainThreadQueue::post(Task fn) {
  std::lock_guard lock(mutex_);
  pending_.push_back({std::move(fn), {}, false});
}

void MainThreadQueue::post(Ref<Behaviour> target, Task fn) {
  std::lock_guard lock(mutex_);
  pending_.push_back({std::move(fn), target, true});
}

size_t MainThreadQueue::drain(const Runner& run) {
  std::vector<Entry> now;
  {
    // Only the swap is locked: a task may post again without deadlocking on the mutex, and workers
    // never wait for a running task.
    std::lock_guard lock(mutex_);
    now.swap(pending_);
  }
  size_t ran = 0;
  for (auto& e : now) {
    Behaviour* target = nullptr;
    if (e.tied) {
      // Looked up just before its turn, so a task is also dropped when an earlier one in the same
      // batch destroyed its behaviour.
      target = e.target.get();
      if (!target) continue;
    }
    ++ran;
    if (run)
      run(target, e.fn);
    else
      e.fn();
  }
  return ran;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine

#include "engine/main_thread_port.h"

#include "engine/main_thread_queue.h"
#include "engine/runtime.h"

namespace engine {

bool MainThreadPort::post(std::string operation, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!queue_) return false;
  // The queue runs this only while the owner lives, so looking it up there finds it.
  queue_->post(owner_, [owner = owner_, operation = std::move(operation), fn = std::move(fn)] {
    Behaviour* b = owner.get();
    b->runtime().guard(b, operation, fn);
  });
  return true;
}

void MainThreadPort::cut() {
  std::lock_guard lock(mutex_);
  queue_ = nullptr;
}

bool MainThreadPort::isOpen() const {
  std::lock_guard lock(mutex_);
  return queue_ != nullptr;
}

}  // namespace engine

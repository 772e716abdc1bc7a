/*
 * Both pointers are read and cleared under one mutex, so cut() waits for a post or error in
 * progress, and later calls return false without touching console or queue.
 */
#include "services/main_thread_link.h"

#include "engine/console.h"
#include "engine/behaviour.h"
#include "engine/main_thread_queue.h"

bool MainThreadLink::post(engine::Ref<engine::Behaviour> target, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  if (!queue_) return false;
  queue_->post(std::move(target), std::move(fn));
  return true;
}

bool MainThreadLink::error(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!console_) return false;
  console_->error(line);
  return true;
}

void MainThreadLink::cut() {
  std::lock_guard lock(mutex_);
  console_ = nullptr;
  queue_ = nullptr;
}

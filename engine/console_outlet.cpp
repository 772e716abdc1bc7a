/*
 * Shares one mutex between error() and cut(), so cut() waits until a line being written is done.
 */
#include "engine/console_outlet.h"

#include "engine/console.h"

namespace engine {

bool ConsoleOutlet::error(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!console_) return false;
  console_->error(line);
  return true;
}

void ConsoleOutlet::cut() {
  std::lock_guard lock(mutex_);
  console_ = nullptr;
}

}  // namespace engine

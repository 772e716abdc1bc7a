/*
 * Hands out and takes back the slots behind weak handles, reusing freed ones first and aborting
 * debug builds that call in from a thread other than the table's creator.
 */
#include "engine/ref.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

HandleTable::HandleTable() : owner_(std::this_thread::get_id()) {}

void HandleTable::checkThread() const {
  if (std::this_thread::get_id() == owner_) return;
  std::fputs("HandleTable used off the main thread: objects and behaviours are reached from other "
             "threads only through the main-thread queue (MainThreadQueue::post, Runtime::post)\n",
             stderr);
  std::abort();
}

HandleTable& HandleTable::instance() {
  static HandleTable table;
  return table;
}

HandleTable::Id HandleTable::acquire(Tracked* t) {
#ifndef NDEBUG
  checkThread();
#endif
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].ptr = t;
  return {index, slots_[index].generation};
}

void HandleTable::release(Id id) {
#ifndef NDEBUG
  checkThread();
#endif
  // A stale or default id is ignored, so releasing twice cannot free a slot's next owner.
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  s.ptr = nullptr;
  // A handle taken at generation 1 no longer matches once this makes it 2.
  ++s.generation;
  free_.push_back(id.index);
}

}  // namespace engine

#include "engine/ref.h"

namespace engine {

HandleTable& HandleTable::instance() {
  static HandleTable table;
  return table;
}

HandleTable::Id HandleTable::acquire(Tracked* t) {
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
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  s.ptr = nullptr;
  ++s.generation;
  free_.push_back(id.index);
}

}  // namespace engine

#pragma once
// Generation-checked weak handles to scene objects and behaviours.
//
// Every tracked thing takes a slot in one process-wide table when it is made and frees it when it
// is destroyed; freeing bumps the slot's generation. A Ref remembers slot and generation, so a Ref
// to something destroyed or unloaded tests false, even after the slot is reused.
//
// The table is main-thread only, and debug builds check it: work on another thread holds Refs (a
// Ref is a plain value, safe to copy anywhere) and reaches the objects through the main-thread
// queue, which looks them up on the main thread.
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/setup_error.h"

namespace engine {

class Tracked;

class HandleTable {
 public:
  static HandleTable& instance();
  struct Id {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
  };
  Id acquire(Tracked* t);
  void release(Id id);
  Tracked* lookup(Id id) const {
#ifndef NDEBUG
    checkThread();
#endif
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }

 private:
  HandleTable();
  /// Aborts with a message naming the main-thread queue when called off the thread that made the
  /// table.
  void checkThread() const;
  std::thread::id owner_;
  struct Slot {
    Tracked* ptr = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

/// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() : id_(HandleTable::instance().acquire(this)) {}
  virtual ~Tracked() { HandleTable::instance().release(id_); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  HandleTable::Id handleId() const { return id_; }
  /// Human-readable description for error lines ("object 'Car 3'", "CarController on 'Car 3'").
  virtual std::string describe() const = 0;

 private:
  HandleTable::Id id_;
};

/// Weak handle. `if (ref)` asks "is there a live target?". The arrow and star operators are checked
/// accessors: on a dead or unset handle they throw RefError (a SetupError), whose line names the
/// behaviour's field holding the handle when it is one.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit, like a pointer
    if (p) id_ = static_cast<const Tracked*>(p)->handleId();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    Tracked* t = HandleTable::instance().lookup(id_);
    return t ? static_cast<T*>(t) : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &require(); }
  T& operator*() const { return require(); }
  T& require() const {
    T* p = get();
    if (!p) throw RefError(this, id_.index == UINT32_MAX);
    return *p;
  }
  bool isSet() const { return id_.index != UINT32_MAX; }
  void reset() { id_ = {}; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  HandleTable::Id id_;
};

}  // namespace engine

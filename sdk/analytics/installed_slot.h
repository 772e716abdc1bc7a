#pragma once
// The process-wide slot an SDK object is installed into: swapped and read under one lock, so a
// client can be installed on the main thread while a worker reads it.
#include <memory>
#include <mutex>
#include <utility>

namespace sdk::analytics {

template <class T>
class InstalledSlot {
 public:
  /// Puts `object` in the slot (nullptr empties it); returns what was there.
  std::shared_ptr<T> swap(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    std::swap(object_, object);
    return object;
  }
  /// What is installed; nullptr when nothing is.
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    return object_;
  }
  /// What is installed, or `fallback` when nothing is.
  std::shared_ptr<T> getOr(const std::shared_ptr<T>& fallback) const {
    std::lock_guard lock(mutex_);
    return object_ ? object_ : fallback;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> object_;
};

}  // namespace sdk::analytics

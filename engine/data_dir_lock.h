#pragma once
// One game process per data folder. Two processes on one folder would each keep their own copy of
// the saved state and write back stale values over each other's progress, so the folder is locked
// for the life of the process: an advisory lock (flock) on "<dir>/vexlot.lock", released by the
// kernel when the process ends however it ends.
//
//   auto lock = engine::DataDirLock::acquire(dir);   // throws DataDirBusy, StoreError
//
// The lock file holds the holder's process id, and " window" when the holder has a window that
// comes to the front on request (see acceptForwardRequests).
#include <memory>
#include <string>
#include <sys/types.h>

#include "engine/sqlite_store.h"

namespace engine {

/// Another process holds the folder. what() is one line naming the folder (and the holder).
class DataDirBusy : public StoreError {
 public:
  DataDirBusy(const std::string& what, pid_t holder, bool holderHasWindow)
      : StoreError(what), holder_(holder), holderHasWindow_(holderHasWindow) {}
  /// The holder's process id, 0 when unknown.
  pid_t holder() const { return holder_; }
  bool holderHasWindow() const { return holderHasWindow_; }

 private:
  pid_t holder_;
  bool holderHasWindow_;
};

class DataDirLock {
 public:
  /// Creates `dir` if needed and locks it. Throws DataDirBusy when another process (or another
  /// DataDirLock of this one) holds it, StoreError when the folder or its lock file cannot be
  /// made or is a link.
  static std::unique_ptr<DataDirLock> acquire(const std::string& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  const std::string& dir() const { return dir_; }

  /// Marks the lock file so that a second instance asks this process to come forward (SIGUSR1);
  /// forwardRequested() then reports the request once. Only a process that polls it (the window
  /// loop) should call this: SIGUSR1 is otherwise fatal.
  void acceptForwardRequests();
  /// True once per request received since the last call.
  static bool forwardRequested();
  /// Asks the holder named by `busy` to come forward; false when it has no window or is gone.
  static bool askHolderForward(const DataDirBusy& busy);

 private:
  DataDirLock() = default;
  int fd_ = -1;
  std::string dir_;
};

}  // namespace engine

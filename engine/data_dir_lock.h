#pragma once
// One game process per data folder. Two processes on one folder would each keep their own copy of
// the saved state and write back stale values over each other's progress, so the folder is locked
// for the life of the process: an advisory lock (flock) on the folder itself, which no file
// deleted inside it can undo, released by the kernel when the process ends however it ends.
//
//   auto lock = engine::DataDirLock::acquire(dir);   // throws DataDirBusy, StoreError
//
// Beside it, "<dir>/vexlot.lock" names the holder's process id, for the message a second process
// shows; it is information only (nothing is sent to the process it names) and is removed at a
// normal exit. A holder with a window also makes the FIFO "<dir>/vexlot.front", through which a
// second instance asks it to come to the front; it too is removed at exit.
#include <memory>
#include <string>
#include <sys/types.h>

#include "engine/sqlite_store.h"

namespace engine {

/// Another process holds the folder. what() is one line naming the folder (and the holder).
class DataDirBusy : public StoreError {
 public:
  DataDirBusy(const std::string& what, std::string dir, pid_t holder)
      : StoreError(what), dir_(std::move(dir)), holder_(holder) {}
  const std::string& dir() const { return dir_; }
  /// The process id the holder wrote down, 0 when unknown. Information only.
  pid_t holder() const { return holder_; }

 private:
  std::string dir_;
  pid_t holder_;
};

class DataDirLock {
 public:
  /// Creates `dir` if needed and locks it. Throws DataDirBusy when another process (or another
  /// DataDirLock of this one) holds it, StoreError when the folder cannot be made or locked, or
  /// its lock file is a link.
  static std::unique_ptr<DataDirLock> acquire(const std::string& dir);
  /// Removes the lock file (and the FIFO), then lets the folder go.
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  const std::string& dir() const { return dir_; }

  /// Makes the FIFO through which a second instance asks this process to come forward;
  /// forwardRequested() then reports each request once. Only a process that polls it (the window
  /// loop) should call this. False when the FIFO cannot be made (the folder then works without).
  bool acceptForwardRequests();
  /// True once per request received since the last call (false in a process that accepts none).
  static bool forwardRequested();
  /// Asks the holder of the folder `busy` names to come forward, through its FIFO; false when it
  /// accepts no requests (no window) or the FIFO is not a FIFO of this user's.
  static bool askHolderForward(const DataDirBusy& busy);

 private:
  DataDirLock() = default;
  int dirFd_ = -1;
  int fifoFd_ = -1;
  std::string dir_;
};

}  // namespace engine

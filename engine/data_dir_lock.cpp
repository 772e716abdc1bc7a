/*
 * Locks a data folder through a file inside it and lets a second process signal the one that holds
 * it. The holder writes its process id into the file, and later a window mark; a process that
 * fails to get the lock reads both back and carries them in DataDirBusy. From that exception
 * askHolderForward decides whether to send SIGUSR1, which the holder picks up by polling a flag.
 */
#include "engine/data_dir_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "vexlot.lock";
constexpr const char* kWindowMark = " window";

std::atomic<bool> gForward{false};

// Does nothing but set the flag, as a signal handler may interrupt any code; the work is left to
// whoever polls.
void onForwardSignal(int) { gForward.store(true); }

std::string readAll(int fd) {
  std::string out;
  char buf[64];
  if (lseek(fd, 0, SEEK_SET) < 0) return out;
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0 && out.size() < 256;) out.append(buf, static_cast<size_t>(n));
  return out;
}

void writeAll(int fd, const std::string& text) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) < 0) return;
  (void)!write(fd, text.data(), text.size());
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw StoreError("cannot create the data folder " + dir + ": " + ec.message());
  const std::string path = dir + "/" + kLockName;
  // O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the
  // lock after this process ends.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP) throw StoreError("the lock file " + path + " is a symbolic link; refusing to follow it");
    throw StoreError("cannot lock the data folder " + dir + ": " + path + ": " + std::strerror(err));
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    std::string holderText = err == EWOULDBLOCK ? readAll(fd) : "";
    ::close(fd);
    if (err != EWOULDBLOCK) throw StoreError("cannot lock the data folder " + dir + ": " + std::strerror(err));
    // atol stops at the first non-digit, so "4321 window" gives 4321; an empty file gives 0, shown
    // as "?".
    pid_t holder = static_cast<pid_t>(std::atol(holderText.c_str()));
    bool window = holderText.find(kWindowMark) != std::string::npos;
    throw DataDirBusy("another vexlot (process " + (holder > 0 ? std::to_string(holder) : std::string("?")) +
                          ") is already using the data folder " + dir + "; use --data-dir for a second one",
                      holder, window);
  }
  // Written once the lock is held, so a failed attempt never overwrites the holder's text.
  writeAll(fd, std::to_string(getpid()) + "\n");
  std::unique_ptr<DataDirLock> lock(new DataDirLock());
  lock->fd_ = fd;
  lock->dir_ = dir;
  return lock;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

void DataDirLock::acceptForwardRequests() {
  struct sigaction sa {};
  sa.sa_handler = onForwardSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, nullptr);
  // The mark comes after the handler is installed: a process that reads it may signal at once, and
  // SIGUSR1 without a handler ends the process.
  writeAll(fd_, std::to_string(getpid()) + kWindowMark + "\n");
}

// Reads and clears in one step; several signals between two polls count as one.
bool DataDirLock::forwardRequested() { return gForward.exchange(false); }

bool DataDirLock::askHolderForward(const DataDirBusy& busy) {
  // A pid of 0 or below would make kill address a process group or more instead of one process.
  if (!busy.holderHasWindow() || busy.holder() <= 0) return false;
  return kill(busy.holder(), SIGUSR1) == 0;
}

}  // namespace engine

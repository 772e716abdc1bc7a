#include "engine/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = "vexlot.lock";
constexpr const char* kFrontName = "vexlot.front";

// The FIFO of the lock that accepts requests in this process; the window loop polls it.
std::atomic<int> gFrontFd{-1};

std::string lockPath(const std::string& dir) { return dir + "/" + kLockName; }
std::string frontPath(const std::string& dir) { return dir + "/" + kFrontName; }

// The holder's note, read without following a link or waiting on a FIFO.
std::string readNote(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string out;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buf[64];
    for (ssize_t n; out.size() < 256 && (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// A FIFO of this user's at an open descriptor.
bool isOwnFifo(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw StoreError("cannot create the data folder " + dir + ": " + ec.message());
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) throw StoreError("cannot lock the data folder " + dir + ": " + std::strerror(errno));
  if (flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(dirFd);
    if (err != EWOULDBLOCK) throw StoreError("cannot lock the data folder " + dir + ": " + std::strerror(err));
    pid_t holder = static_cast<pid_t>(std::atol(readNote(lockPath(dir)).c_str()));
    throw DataDirBusy("another vexlot (process " + (holder > 0 ? std::to_string(holder) : std::string("?")) +
                          ") is already using the data folder " + dir + "; use --data-dir for a second one",
                      dir, holder);
  }
  const std::string path = lockPath(dir);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = fd < 0 ? errno : EINVAL;
    if (fd >= 0) ::close(fd);
    ::close(dirFd);
    if (err == ELOOP) throw StoreError("the lock file " + path + " is a symbolic link; refusing to follow it");
    if (err == EINVAL) throw StoreError("the lock file " + path + " is not a regular file");
    throw StoreError("cannot lock the data folder " + dir + ": " + path + ": " + std::strerror(err));
  }
  const std::string note = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) (void)!write(fd, note.data(), note.size());
  ::close(fd);
  std::unique_ptr<DataDirLock> lock(new DataDirLock());
  lock->dirFd_ = dirFd;
  lock->dir_ = dir;
  return lock;
}

DataDirLock::~DataDirLock() {
  if (fifoFd_ >= 0) {
    int expected = fifoFd_;
    gFrontFd.compare_exchange_strong(expected, -1);
    ::unlink(frontPath(dir_).c_str());
    ::close(fifoFd_);
  }
  ::unlink(lockPath(dir_).c_str());
  if (dirFd_ >= 0) ::close(dirFd_);  // closing the only descriptor releases the lock
}

bool DataDirLock::acceptForwardRequests() {
  if (fifoFd_ >= 0) return true;
  // Whatever stands at the name was left by an earlier holder: this process holds the folder now.
  const std::string path = frontPath(dir_);
  ::unlink(path.c_str());
  if (mkfifo(path.c_str(), 0600) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (!isOwnFifo(fd)) {
    ::close(fd);
    return false;
  }
  fifoFd_ = fd;
  gFrontFd.store(fd);
  return true;
}

bool DataDirLock::forwardRequested() {
  int fd = gFrontFd.load();
  if (fd < 0) return false;
  bool asked = false;
  char buf[64];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) asked = true;
  return asked;
}

bool DataDirLock::askHolderForward(const DataDirBusy& busy) {
  // Opening a FIFO for writing without blocking fails (ENXIO) unless its reader, the holder's
  // window loop, has it open.
  int fd = ::open(frontPath(busy.dir()).c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool sent = isOwnFifo(fd) && write(fd, "f", 1) == 1;
  ::close(fd);
  return sent;
}

}  // namespace engine

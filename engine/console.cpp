/*
 * Copies each message to an in-memory capture, the terminal and a log file, the last two only when
 * they are on. write() does all of it under mutex_, so lines from several threads do not mix. Info
 * lines may wait in the file's buffer, marked by fileBehind_, until flush() or a later warning or
 * error pushes them out. The file's size is counted as it grows, and reaching the limit starts a
 * new file.
 */
#include "engine/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

Console::Console() = default;

Console::~Console() {
  if (file_) std::fclose(file_);
}

void Console::flush() {
  std::lock_guard lock(mutex_);
  if (!fileBehind_) return;
  fileBehind_ = false;
  if (file_) std::fflush(file_);
}

static const char* prefixOf(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
  }
}

void Console::write(LogLevel level, std::string_view text) {
  if (!enabled_ && level != LogLevel::Error) return;
  std::lock_guard lock(mutex_);
  // A long session must not grow without end: past the limit the older half goes.
  if (captured_.size() >= kCaptureLimit) {
    // The text of the first kept entry starts here. If that is 900000, this many characters go and
    // each remaining offset drops by 900000, so the first becomes 0.
    const size_t keepFrom = captured_[kCaptureLimit / 2].offset;
    captured_.erase(captured_.begin(), captured_.begin() + kCaptureLimit / 2);
    capturedText_.erase(0, keepFrom);
    for (Captured& c : captured_) c.offset -= keepFrom;
  }
  // Recorded before the append, while the string's size is still the new text's offset: "ab" then
  // "cde" gives offsets 0 and 2.
  captured_.push_back({level, capturedText_.size(), text.size()});
  capturedText_.append(text);
  const char* prefix = prefixOf(level);
  if (stdout_) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(out);
  }
  if (file_) {
    int n = std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    // A car that sees another writes its line every frame: info lines go out once a frame.
    if (level == LogLevel::Info) {
      fileBehind_ = true;
    } else {
      std::fflush(file_);
      fileBehind_ = false;
    }
    // Counts prefix and newline too: the warning "hi" adds 12. A failed write returns a negative
    // number and adds nothing.
    if (n > 0) fileBytes_ += n;
    // Checked after the whole line is written, so no line is split between two files.
    if (fileBytes_ >= kLogRotateBytes) rotateLocked();
  }
}

void Console::notice(std::string_view text) {
  write(LogLevel::Warning, text);
  if (stdout_ || !enabled_) return;  // already on the terminal, or dropped with every warning
  // write() has released mutex_ by now; it is not recursive, so it could not be held across that
  // call.
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "vexlot: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

namespace {

// Opens a regular file for appending without following a link at the path (nor waiting on a
// FIFO); null with errno set when it cannot.
std::FILE* openAppend(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Checks the opened descriptor, not the path, so the file tested is the file written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close(), which may itself change errno.
    errno = EINVAL;
    return nullptr;
  }
  // Drops O_NONBLOCK, which was needed only for the open.
  fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  std::FILE* f = fdopen(fd, "a");
  if (!f) ::close(fd);
  return f;
}

long sizeOf(std::FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

}  // namespace

// The caller holds mutex_. If reopening fails, file_ stays null and write() skips the file from
// then on.
void Console::rotateLocked() {
  std::fclose(file_);
  fileBehind_ = false;
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::rename(filePath_, filePath_ + ".1", ec);
  file_ = openAppend(filePath_);
  fileBytes_ = file_ ? sizeOf(file_) : 0;
}

bool Console::openLogFile(const std::string& path, std::string* why) {
  std::FILE* f = openAppend(path);
  if (!f) {
    std::string reason = errno == ELOOP ? "it is a symbolic link; refusing to follow it"
                         : errno == EINVAL || errno == ENXIO ? "it is not a regular file"
                                           : std::strerror(errno);
    if (why)
      *why = reason;
    else
      warning("cannot open the log file " + path + ": " + reason);
    return false;
  }
  // Locked only now because warning() above takes mutex_ itself.
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  fileBehind_ = false;
  file_ = f;
  filePath_ = path;
  fileBytes_ = sizeOf(f);
  // An existing file may already be at the limit, since opening appends to it.
  if (fileBytes_ >= kLogRotateBytes) rotateLocked();
  return true;
}

// Returns copies, because views into capturedText_ would go stale with the next write.
std::vector<LogLine> Console::lines() const {
  std::lock_guard lock(mutex_);
  std::vector<LogLine> out;
  out.reserve(captured_.size());
  for (const Captured& c : captured_) out.push_back({c.level, std::string(textOf(c))});
  return out;
}

std::vector<std::string> Console::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(captured_.size());
  for (const Captured& c : captured_) out.emplace_back(textOf(c));
  return out;
}

// Compares whole texts without their prefix: after warning("low fuel"), "low fuel" is found but
// "fuel" is not.
bool Console::contains(std::string_view text) const { return count(text) > 0; }

size_t Console::count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const Captured& c : captured_)
    if (textOf(c) == text) ++n;
  return n;
}

void Console::clear() {
  std::lock_guard lock(mutex_);
  captured_.clear();
  capturedText_.clear();
}

}  // namespace engine

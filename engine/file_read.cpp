/*
 * Reads one regular file into a string under a size cap, and turns each refusal or system error
 * into a FileReadError. The descriptor is opened first and then examined through fstat, so the
 * checks apply to the very file that is read, whatever happens to the path meanwhile. The reported
 * size only sets the first buffer; the read loop finds the real end.
 */
#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>

namespace engine {

namespace {

// Whole multiples of 1 MB (1048576 bytes) read as MB, others as plain bytes: 16777216 gives "16
// MB", 1500 gives "1500 bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on each way out of the reader, the throws included.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string readBoundedFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; the type check follows.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) throw FileReadError("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(f.fd, &st) != 0) throw FileReadError("cannot read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw FileReadError(path + " is a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw FileReadError(path + " is not a regular file");
  const std::string tooLarge = path + " is larger than " + sizeText(maxBytes);
  if (static_cast<std::size_t>(st.st_size) > maxBytes) throw FileReadError(tooLarge);
  std::string out;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // The file may grow while it is read: read on to the cap, no further.
  for (;;) {
    if (got == out.size()) {
      if (out.size() > maxBytes) throw FileReadError(tooLarge);
      // One byte past the cap is enough to tell "exactly full" from "too large". A 10-byte file
      // fills its buffer, grows it to 4096 (given a larger cap), and the next read returns 0 and
      // ends the loop.
      out.resize(std::min(maxBytes + 1, std::max<std::size_t>(out.size() * 2, 4096)));
    }
    ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileReadError("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) throw FileReadError(tooLarge);
  out.resize(got);
  return out;
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
  try {
    return readBoundedFile(path, maxBytes);
  } catch (const FileReadError&) {
    return std::nullopt;
  }
}

}  // namespace engine

/*
 * Reads or maps regular files under a size cap given by the caller. Both routes start in
 * openRegular(), which checks type and size on the open descriptor, so the checks and the later
 * read concern the same file even if the path is replaced meanwhile. Failures are thrown as
 * FileReadError, which readWholeFile() turns into an empty optional. Live mappings add to a byte
 * count that unmap() takes back.
 */
#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <utility>

namespace engine {

namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string tooLargeText(const std::string& path, std::size_t maxBytes) { return path + " is larger than " + sizeText(maxBytes); }

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a regular file of at most maxBytes (its size now in `size`), or throws.
Fd openRegular(const std::string& path, std::size_t maxBytes, std::size_t& size) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; the type check follows.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) throw FileReadError("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(f.fd, &st) != 0) throw FileReadError("cannot read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw FileReadError(path + " is a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw FileReadError(path + " is not a regular file");
  size = static_cast<std::size_t>(st.st_size);
  if (size > maxBytes) throw FileReadError(tooLargeText(path, maxBytes));
  return f;
}

}  // namespace

std::string readBoundedFile(const std::string& path, std::size_t maxBytes) {
  std::size_t size = 0;
  Fd f = openRegular(path, maxBytes, size);
  const std::string tooLarge = tooLargeText(path, maxBytes);
  std::string out;
  out.resize(size);
  std::size_t got = 0;
  // The file may grow while it is read: read on to the cap, no further.
  for (;;) {
    // The size from fstat is only a first guess, and a full buffer does not prove the end was
    // reached, so it grows before the next read, at most to one byte past the cap. With a cap of
    // 10000 and 6000 bytes read it grows to 10001: end of file then keeps the 6000, while filling
    // all 10001 throws on the next pass.
    if (got == out.size()) {
      if (out.size() > maxBytes) throw FileReadError(tooLarge);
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

MappedFile MappedFile::map(const std::string& path, std::size_t maxBytes) {
  std::size_t size = 0;
  Fd f = openRegular(path, maxBytes, size);
  MappedFile m;
  // mmap rejects a zero length, so an empty file gives an empty MappedFile instead of an error.
  if (size == 0) return m;
  void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, f.fd, 0);
  if (at == MAP_FAILED) throw FileReadError("cannot map " + path + ": " + std::strerror(errno));
  m.data_ = static_cast<const unsigned char*>(at);
  m.size_ = size;
  mapped_.fetch_add(size, std::memory_order_relaxed);
  return m;
}

void MappedFile::unmap() {
  // Null data means no mapping is owned, so a moved-from object neither unmaps nor lowers the
  // count a second time.
  if (!data_) return;
  ::munmap(const_cast<unsigned char*>(data_), size_);
  mapped_.fetch_sub(size_, std::memory_order_relaxed);
  data_ = nullptr;
  size_ = 0;
}

MappedFile::MappedFile(MappedFile&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  // Without this check, self-assignment would release the mapping and leave the object empty.
  if (this != &o) {
    unmap();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { unmap(); }

}  // namespace engine

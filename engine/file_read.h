#pragma once
// Reading a whole file: the one way the engine and the game read scene, prefab, level, replay and
// font files (a font is mapped rather than read). Input files are not trusted: only a regular file
// is read (a FIFO or a device never blocks or streams forever), and only up to a size cap, so
// `--scene /dev/zero` is one clear error instead of a machine out of memory.
//
//   std::string text = engine::readBoundedFile(path);   // throws FileReadError
#include <atomic>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

/// The largest input file the game reads.
inline constexpr std::size_t kMaxInputFileBytes = 16u << 20;

/// A file that cannot be read; what() is one line naming the file and why ("is a folder", "is not
/// a regular file", "is larger than 16 MB", or the system's reason).
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The bytes of the regular file at `path`, at most `maxBytes` of them.
std::string readBoundedFile(const std::string& path, std::size_t maxBytes = kMaxInputFileBytes);

/// The same, empty when it cannot be read (for callers with their own message).
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes = kMaxInputFileBytes);

/// A regular file's bytes mapped read-only rather than copied into the heap: pages are read from
/// the page cache as they are touched and shared with every other reader. Checked as
/// readBoundedFile checks. Meant for installed files that are replaced, never rewritten in place
/// (a font): one truncated while mapped faults when read past its new end.
class MappedFile {
 public:
  /// Throws FileReadError as readBoundedFile does, or when the file cannot be mapped.
  static MappedFile map(const std::string& path, std::size_t maxBytes = kMaxInputFileBytes);
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  /// Null for an empty file.
  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

  /// Bytes mapped by every MappedFile alive in the process, any thread.
  static std::size_t mappedBytes() { return mapped_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::size_t> mapped_{0};
  void unmap();

  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace engine

#pragma once
// Reading a whole file: the one way the engine and the game read scene, prefab, level, replay and
// font files. Input files are not trusted: only a regular file is read (a FIFO or a device never
// blocks or streams forever), and only up to a size cap, so `--scene /dev/zero` is one clear error
// instead of a machine out of memory.
//
//   std::string text = engine::readBoundedFile(path);   // throws FileReadError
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

}  // namespace engine

#pragma once
// The consent sandbox's own store: the user's answer to the form and what the SDK last decided,
// kept in its own SQLite file in the data directory, apart from the game's preferences.
//
// Every write is its own commit (WAL, synchronous=NORMAL), so an answer the store reported saved
// survives a crash or a kill. A damaged file is moved aside as "<path>.corrupt-<timestamp>" and a
// fresh store started. Not thread-safe: the sandbox serialises calls.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sdk::consent::sandbox {

class ConsentStore {
 public:
  /// Opens (creating if needed) the store at `path`; ":memory:" keeps it in memory. Throws
  /// std::runtime_error only when no store can be made at all. `warning` receives what was moved
  /// aside, when something was.
  static std::unique_ptr<ConsentStore> open(const std::string& path, std::string* warning = nullptr);
  ~ConsentStore();
  ConsentStore(const ConsentStore&) = delete;
  ConsentStore& operator=(const ConsentStore&) = delete;

  std::optional<std::string> get(const std::string& key) const;
  /// Writes and commits; false (with error() set) when the write failed.
  bool set(const std::string& key, const std::string& value);
  bool remove(const std::string& key);
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  ConsentStore() = default;
  struct Db;
  std::unique_ptr<Db> db_;
  std::string path_;
  std::string error_;
  std::map<std::string, std::string> values_;
};

}  // namespace sdk::consent::sandbox

#pragma once
// The consent sandbox's own store: the user's answer to the form and what the service last
// decided, kept in its own SQLite file in the data directory, apart from the game's preferences.
//
// The file is opened defensively (engine/sqlite_store.h): a damaged or foreign file is moved aside
// and a fresh store started, links are refused. Every write is its own commit (WAL,
// synchronous=NORMAL), so an answer the store reported saved survives a crash or a kill. Not
// thread-safe: the sandbox serialises calls.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class SqliteStore;
}

namespace sdk::consent::sandbox {

class ConsentStore {
 public:
  /// Opens (creating if needed) the store at `path`; ":memory:" keeps it in memory. Throws
  /// engine::StoreError when no store can be had at all. `notes` receives one line for a file
  /// moved aside or a store that cannot be written, when there is one.
  static std::unique_ptr<ConsentStore> open(const std::string& path, std::string* notes = nullptr);
  ~ConsentStore();
  ConsentStore(const ConsentStore&) = delete;
  ConsentStore& operator=(const ConsentStore&) = delete;

  std::optional<std::string> get(const std::string& key) const;
  /// Writes and commits; false (with error() set) when the write failed. The value read back
  /// stays the new one for this run either way.
  bool set(const std::string& key, const std::string& value);
  bool remove(const std::string& key);
  const std::string& error() const { return error_; }
  const std::string& path() const;

 private:
  ConsentStore() = default;
  bool run(const char* sql, const std::string& key, const std::string* value);
  std::unique_ptr<engine::SqliteStore> store_;
  std::string error_;
  std::map<std::string, std::string> values_;
};

}  // namespace sdk::consent::sandbox

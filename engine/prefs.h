#pragma once
// The preferences store: integer and string values per key, persisted in SQLite.
//
// Every set is its own commit (WAL, synchronous=NORMAL), so a value that set() reported written
// survives a crash or a kill. Reads come from an in-memory copy. A missing key, or one holding the
// other type, reads as 0 or "". The file is opened as an SqliteStore (engine/sqlite_store.h): a
// file that is damaged or not laid out as ours is moved aside and a fresh store started.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class Console;

class Prefs {
 public:
  /// Opens (creating if needed) the store at `path`. A corrupt, foreign or non-database file is
  /// moved aside as "<path>.corrupt-<timestamp>", a warning is written to `console` (when given),
  /// and a fresh store is started. A stored integer outside the 32-bit range, or a value of the
  /// wrong kind, reads as the caller's default, with one warning line at open. Throws StoreError
  /// (a std::runtime_error) only when no store can be had at all.
  static std::unique_ptr<Prefs> open(const std::string& path, Console* console = nullptr);
  /// A store that lives in memory only (tools that must not touch the player's data).
  static std::unique_ptr<Prefs> inMemory();
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int32_t getInt(const std::string& key, int32_t fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool hasKey(const std::string& key) const;
  /// Writes and commits. Returns false (and writes an error line) when the write failed.
  bool setInt(const std::string& key, int32_t value);
  bool setString(const std::string& key, const std::string& value);
  bool deleteKey(const std::string& key);
  bool deleteAll();

  const std::string& path() const { return path_; }
  /// Where a corrupt file was moved at open, empty when none was.
  const std::string& movedAside() const;
  /// False when the store opened but writes fail (read-only file or folder, full disk); the
  /// reason says why. A warning line was written at open.
  bool writable() const;
  const std::string& unwritableReason() const;

 private:
  Prefs() = default;
  struct Db;
  using Value = std::variant<int32_t, std::string>;
  bool write(const std::string& key, const Value& v);

  std::unique_ptr<Db> db_;
  Console* console_ = nullptr;
  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine

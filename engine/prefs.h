#pragma once
// The preferences store: integer and string values per key, persisted in SQLite.
//
// Every set is its own commit (WAL, synchronous=NORMAL), so a value that set() reported written
// survives a crash or a kill. Reads come from an in-memory copy. A missing key, or one holding the
// other type, reads as 0 or "".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class Console;

class Prefs {
 public:
  /// Opens (creating if needed) the store at `path`. A corrupt or non-database file is moved aside
  /// as "<path>.corrupt-<timestamp>", a warning is written to `console` (when given), and a fresh
  /// store is started. Throws std::runtime_error only when no store can be made at all.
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
  const std::string& movedAside() const { return movedAside_; }

 private:
  Prefs() = default;
  struct Db;
  using Value = std::variant<int32_t, std::string>;
  bool write(const std::string& key, const Value& v);

  std::unique_ptr<Db> db_;
  Console* console_ = nullptr;
  std::string path_;
  std::string movedAside_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine

#pragma once
// The preferences store: integer and string values per key, persisted in SQLite.
//
// Every set is its own commit (WAL, synchronous=NORMAL), so a value that set() reported written
// survives a crash or a kill. Reads come from an in-memory copy. A missing key, or one holding the
// other type, reads as 0 or "". The file is opened as an SqliteStore (engine/sqlite_store.h): a
// file that is damaged or not laid out as ours is moved aside and a fresh store started.
//
// What was last set is what is read, for the life of the store, whether or not it reached the
// disk: a write that fails (full disk, read-only file, I/O error) keeps the value in memory, marks
// the store unwritable with the reason, and writes one warning line per streak of failures. Each
// later set tries again to write everything not yet on disk, in one commit; once that works the
// store is writable again and one line says so.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Console;

class Prefs {
 public:
  /// Opens (creating if needed) the store at `path`. A corrupt, foreign or non-database file is
  /// moved aside as "<path>.corrupt-<timestamp>", a warning is written to `console` (when given),
  /// and a fresh store is started. A stored integer outside the 32-bit range, or a value of the
  /// wrong kind, reads as the caller's default, with one warning line at open. Throws StoreError
  /// (a std::runtime_error) only when no store can be had at all.
  ///
  /// A file moved aside whose `prefs` table can still be read (it was moved for something else in
  /// it: a view, an index, an extra column) gives its values to the fresh store: those of
  /// `knownKeys`, or every value when the list is empty. repaired() then says so.
  static std::unique_ptr<Prefs> open(const std::string& path, Console* console = nullptr,
                                     const std::vector<std::string>& knownKeys = {});
  /// A store that lives in memory only (tools that must not touch the player's data).
  static std::unique_ptr<Prefs> inMemory();
  /// Tries once more to write what is held in memory only.
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int32_t getInt(const std::string& key, int32_t fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool hasKey(const std::string& key) const;
  /// Sets the value (read back at once) and commits it with whatever earlier failed writes left
  /// unsaved. Returns false when that commit failed: the value is kept in memory all the same.
  bool setInt(const std::string& key, int32_t value);
  bool setString(const std::string& key, const std::string& value);
  bool deleteKey(const std::string& key);
  bool deleteAll();

  const std::string& path() const { return path_; }
  /// Where a corrupt file was moved at open, empty when none was.
  const std::string& movedAside() const;
  /// False while writes fail (read-only file or folder, full disk, I/O errors), from open or
  /// since the last write that failed; the reason says why.
  bool writable() const;
  const std::string& unwritableReason() const;
  /// How many values are held in memory only (set, but not yet on disk).
  size_t unsaved() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  /// Set when open() moved a file aside and carried its values into the fresh store: one line
  /// saying how many and where the old file went. Empty otherwise.
  const std::string& repaired() const { return repaired_; }

 private:
  Prefs() = default;
  struct Db;
  using Value = std::variant<int32_t, std::string>;
  bool write(const std::string& key, std::optional<Value> v);
  /// Commits every value not yet on disk; notes a failure or a recovery.
  bool save();
  void salvage(const std::string& aside, const std::vector<std::string>& knownKeys);

  std::unique_ptr<Db> db_;
  Console* console_ = nullptr;
  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;  ///< keys whose value (or absence) is not on disk
  bool clearAll_ = false;                     ///< a deleteAll() not yet on disk
  std::string failure_;                       ///< why the last save failed; empty once one works
  std::string repaired_;
};

}  // namespace engine

#pragma once
// An SQLite file that the game keeps its own data in, opened as if it could have been written by
// anyone: the preferences, and any other store of the game (analytics queue, consent answers...).
//
//   auto store = engine::SqliteStore::open(dir + "/events.db",
//       {"CREATE TABLE events (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"},
//       &console, "analytics store");
//   if (!store->writable()) ...  // a warning line was already written; reads still work
//   sqlite3_prepare_v3(store->db(), ...);   // link SQLite::SQLite3 to use the handle
//
// What open() promises:
// - The file must be a regular file (or not exist yet). A symbolic link at the path (or at its
//   -wal/-shm/-journal names), a directory or a device is refused with a StoreError; links are
//   never followed (SQLITE_OPEN_NOFOLLOW on the file, the folder is resolved once beforehand).
// - The connection runs with defensive mode on, the schema untrusted, triggers and views off.
// - The schema must be exactly the caller's: every table and index in the file is one of the
//   `schema` statements, made the same way (same columns, types, constraints); no triggers, no
//   views, nothing else. Tables of the schema that are missing are created.
// - A file that is not a database, fails `PRAGMA quick_check` or has another schema is damaged:
//   it is moved aside (with its -wal and -shm) as "<path>.corrupt-YYYYmmdd-HHMMSS", one warning
//   line naming both names goes to the console, and a fresh store is made in its place.
// - WAL journal, synchronous=NORMAL, a busy timeout; each statement outside an explicit
//   transaction is its own commit.
// - A store that opens but cannot be written (read-only file or folder, full disk) still opens:
//   writable() is false, unwritableReason() says why, and one warning line says so.
// - A store on a file is also unwritable once its writes are known not to outlast the run (in a
//   browser whose storage failed: engine/lasting_storage.h); that reason is the one reported.
// - Throws StoreError, naming the file, when no store can be had at all (a directory or link in
//   its place, a folder that cannot be made, a damaged file that cannot be moved aside...).
//
// Main thread only, like every other engine service; one connection per SqliteStore.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class Console;

/// No store could be opened or made. what() is one line naming the file and the cause.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

class SqliteStore {
 public:
  /// `schema`: the CREATE TABLE / CREATE INDEX statements of a fresh store, in order.
  /// `what`: how console lines and errors name this store ("preferences store").
  /// `path` ":memory:" makes a store in memory only (no file checks, always writable).
  static std::unique_ptr<SqliteStore> open(const std::string& path, const std::vector<std::string>& schema,
                                           Console* console = nullptr, const std::string& what = "store");
  ~SqliteStore();
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  /// The open connection, for the caller's own statements.
  sqlite3* db() const { return db_; }
  /// The file's path as opened (links in its folder resolved).
  const std::string& path() const { return path_; }
  /// Where a damaged file was moved at open; empty when none was.
  const std::string& movedAside() const { return movedAside_; }
  /// False when writes will fail (read-only file or folder, full disk, ...) or will not last.
  bool writable() const { return unwritableReason().empty(); }
  const std::string& unwritableReason() const;

  /// Runs one or more statements to completion. Returns the SQLite result code; on failure
  /// lastError() holds the message.
  int exec(const std::string& sql);
  /// The message of the last failure of this connection.
  const std::string& lastError() const { return error_; }
  /// Records a failure of the caller's own statement (its message) as lastError().
  void noteError();
  /// Why a write that failed with `rc` failed, in words fit for the player: "the disk is full",
  /// "the file is read-only", "an I/O error (...)", else SQLite's message.
  std::string writeFailure(int rc) const;
  /// A write has gone through since open() found the store unwritable: the reason found then no
  /// longer holds (one that says the files do not last stays).
  void noteWritten() { unwritableReason_.clear(); }

 private:
  SqliteStore() = default;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::string movedAside_;
  bool memory_ = false;
  std::string unwritableReason_;  // what opening found; the file itself cannot be written
  std::string error_;
  friend struct SqliteStoreOpener;
};

}  // namespace engine

/*
 * Opens an SQLite file only after checking that it holds the caller's schema, moves a damaged one
 * out of the way, and puts write failures into words. open() first runs the schema in memory to
 * learn how SQLite records it, then checks what stands at the path and lets the opener attempt the
 * file. A Damaged result renames the files and allows one more attempt; a Failed one throws. A
 * store that can be read but not written still opens, with the cause kept in unwritableReason_.
 */
#include "engine/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "engine/console.h"
#include "engine/lasting_storage.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 5000;
constexpr const char* kMemory = ":memory:";

// One row of sqlite_schema, keyed by its name in Schema. Equality compares the sql as text, so the
// same columns written with other spacing count as another layout.
struct SchemaObject {
  std::string type, table, sql;
  bool operator==(const SchemaObject&) const = default;
};
using Schema = std::map<std::string, SchemaObject>;

// The caller's schema as SQLite itself records it, and which objects each statement makes.
struct Reference {
  Schema objects;
  std::vector<std::pair<std::string, std::vector<std::string>>> statements;
};

int readSchema(sqlite3* db, Schema& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  // SQLite records no sql for the indexes it makes itself, such as those behind UNIQUE, so a null
  // column is read as an empty string.
  auto text = [&](int col) {
    auto t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
  };
  out.clear();
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out[text(1)] = {text(0), text(2), text(3)};
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs each statement in a scratch database and compares the schema before and after it to learn
// which objects it makes. A table with a UNIQUE text column makes two: the table and its automatic
// index.
Reference referenceOf(const std::vector<std::string>& schema) {
  sqlite3* db = nullptr;
  Reference ref;
  if (sqlite3_open_v2(kMemory, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle behind, which has to be closed too.
    sqlite3_close_v2(db);
    throw StoreError("cannot make a store in memory");
  }
  for (const std::string& sql : schema) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      std::string why = msg ? msg : "?";
      sqlite3_free(msg);
      sqlite3_close_v2(db);
      throw StoreError("bad store schema statement '" + sql + "': " + why);
    }
    Schema now;
    readSchema(db, now);
    std::vector<std::string> made;
    for (auto& [name, obj] : now)
      if (!ref.objects.count(name)) made.push_back(name);
    ref.statements.emplace_back(sql, made);
    ref.objects = std::move(now);
  }
  sqlite3_close_v2(db);
  return ref;
}

std::string timestampNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Looks at the entry itself without following it, so a dangling link also counts as taken.
bool pathExists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A name for the damaged copy that clashes with no earlier copy (nor its -wal/-shm).
std::string asideName(const std::string& path) {
  // Tries the plain base first, then base-2, base-3 and so on, for when two copies are set aside
  // within the same second.
  std::string base = path + ".corrupt-" + timestampNow();
  std::string name = base;
  for (int n = 2; pathExists(name) || pathExists(name + "-wal") || pathExists(name + "-shm"); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// What may stand at a store's path: nothing yet, or a regular file. Anything else is refused.
void checkFileKind(const std::string& path, const std::string& shown, const std::string& what) {
  // lstat reports on a link itself, where stat would report on its target and hide the link.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) throw StoreError(what + " " + shown + " is a symbolic link; refusing to follow it");
  if (S_ISDIR(st.st_mode)) throw StoreError(what + " " + shown + " is a directory, not a file");
  if (!S_ISREG(st.st_mode)) throw StoreError(what + " " + shown + " is not a regular file");
}

// Damaged lets open() move the file aside and try again; Failed leaves the file where it is and
// makes open() throw.
enum class Outcome { Ok, Damaged, Failed };

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff gives 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

struct SqliteStoreOpener {
  SqliteStore& s;
  const Reference& ref;
  std::string file;  // what SQLite opens: the folder resolved, the name as given
  bool memory = false;
  std::string reason;

  std::string message() const {
    std::string m = sqlite3_errmsg(s.db_);
    int sys = sqlite3_system_errno(s.db_);
    if (sys != 0) m += std::string(" (") + std::strerror(sys) + ")";
    return m;
  }

  // Reads the connection's latest error, so call it before any other statement can replace that
  // error.
  Outcome fail(int rc) {
    reason = message();
    return isDamage(rc) ? Outcome::Damaged : Outcome::Failed;
  }

  int exec(const char* sql) {
    int rc = sqlite3_exec(s.db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) s.noteError();
    return rc;
  }

  void close() {
    if (s.db_) sqlite3_close_v2(s.db_);
    s.db_ = nullptr;
  }

  Outcome attempt() {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (!memory) flags |= SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(file.c_str(), &s.db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      // There is no handle to ask when SQLite could not allocate one, so the text then comes from
      // the code alone.
      reason = s.db_ ? message() : sqlite3_errstr(rc);
      return isDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    sqlite3_extended_result_codes(s.db_, 1);
    // Nothing in the file gets to run code of its own, and closing it leaves it as it was
    // until it has been found to be ours.
    for (auto [op, on] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                          std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                          std::pair{SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1}})
      sqlite3_db_config(s.db_, op, on, static_cast<int*>(nullptr));
    sqlite3_busy_timeout(s.db_, kBusyTimeoutMs);

    Schema found;
    if (rc = readSchema(s.db_, found); rc != SQLITE_OK) return fail(rc);
    // Every object found must match the reference, while missing ones are left for
    // createMissing(). Rewording a schema statement, or running ANALYZE, which adds sqlite_stat1,
    // therefore makes the next open treat the file as damaged.
    for (auto& [name, obj] : found) {
      auto it = ref.objects.find(name);
      if (it == ref.objects.end()) {
        reason = "it holds " + obj.type + " '" + name + "', which is not ours";
        return Outcome::Damaged;
      }
      if (!(it->second == obj)) {
        reason = obj.type + " '" + name + "' is not laid out as ours";
        return Outcome::Damaged;
      }
    }
    if (Outcome o = quickCheck(); o != Outcome::Ok) return o;
    // The file is now known to be ours, so closing may again fold the WAL back into it.
    sqlite3_db_config(s.db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));

    if (sqlite3_db_readonly(s.db_, "main") == 1) s.unwritableReason_ = "the file is read-only";
    // Switching to WAL writes to the file. A failure that is not damage only marks the store
    // unwritable, since its data can still be read.
    if (s.unwritableReason_.empty() && !memory) {
      if (rc = exec("PRAGMA journal_mode=WAL"); rc != SQLITE_OK) {
        if (isDamage(rc)) return fail(rc);
        s.unwritableReason_ = message();
      }
    }
    exec("PRAGMA synchronous=NORMAL");

    // Each name found is also in the reference, so comparing the counts is enough: one object
    // found out of two expected means one is missing.
    if (found.size() < ref.objects.size()) {
      // An empty file that cannot be written is Failed, not Damaged, so it is not moved aside.
      if (!s.unwritableReason_.empty()) {
        reason = "it cannot be written (" + s.unwritableReason_ + ") and holds no store yet";
        return Outcome::Failed;
      }
      if (Outcome o = createMissing(); o != Outcome::Ok) return o;
    }
    if (s.unwritableReason_.empty()) probeWrite();
    return Outcome::Ok;
  }

  // Reads only the first row: a sound file gives the single row "ok", and otherwise that row
  // describes the first problem.
  Outcome quickCheck() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(s.db_, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(stmt);
    Outcome result = Outcome::Ok;
    if (rc == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string first = text ? text : "";
      if (first != "ok") {
        reason = "quick_check: " + first;
        result = Outcome::Damaged;
      }
    } else {
      // The message has to be taken before the statement is finalized and the connection moves on.
      result = fail(rc);
    }
    sqlite3_finalize(stmt);
    return result;
  }

  // Makes the tables (and indexes) a fresh or older store lacks, under the write lock, so two
  // processes making the same fresh store do not trip over each other.
  Outcome createMissing() {
    if (int rc = exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) return fail(rc);
    // Read again under the lock, because another process may have made the tables since attempt()
    // looked.
    Schema found;
    int rc = readSchema(s.db_, found);
    for (auto& [sql, made] : ref.statements) {
      if (rc != SQLITE_OK) break;
      // Each statement is all or nothing. If it makes a table and an automatic index, finding both
      // skips it, finding neither runs it, and finding just one means damage.
      size_t present = 0;
      for (auto& name : made) present += found.count(name);
      if (present == made.size()) continue;
      if (present != 0) {
        exec("ROLLBACK");
        reason = "table '" + made.front() + "' is incomplete";
        return Outcome::Damaged;
      }
      rc = exec(sql.c_str());
    }
    if (rc == SQLITE_OK) rc = exec("COMMIT");
    if (rc != SQLITE_OK) {
      // Taken before the ROLLBACK, whose own result would replace the error being reported.
      Outcome o = fail(rc);
      exec("ROLLBACK");
      return o;
    }
    return Outcome::Ok;
  }

  // Rewrites the header's user version with its own value: a real commit that changes nothing,
  // which fails the way the game's writes would (read-only folder, full disk).
  void probeWrite() {
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(s.db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (int rc = exec(("PRAGMA user_version=" + std::to_string(version)).c_str()); rc != SQLITE_OK)
      s.unwritableReason_ = s.writeFailure(rc);
  }
};

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, const std::vector<std::string>& schema, Console* console,
                                               const std::string& what) {
  // Comes before any work on the path, so a bad schema statement throws without a folder or file
  // being touched.
  const Reference ref = referenceOf(schema);
  std::unique_ptr<SqliteStore> store(new SqliteStore());
  store->path_ = path;
  SqliteStoreOpener opener{*store, ref, path, false, {}};
  opener.memory = path == kMemory;
  store->memory_ = opener.memory;

  if (!opener.memory) {
    fs::path p(path);
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw StoreError("cannot create the folder " + dir.string() + " for the " + what + ": " + ec.message());
    // SQLITE_OPEN_NOFOLLOW refuses a link anywhere in the path, so links in the folder are
    // resolved here; the file name is kept as given for checkFileKind() to judge.
    fs::path resolved = fs::canonical(dir, ec);
    if (ec) throw StoreError("cannot find the folder " + dir.string() + " of the " + what + ": " + ec.message());
    opener.file = (resolved / p.filename()).string();
    checkFileKind(opener.file, path, what);
    for (const char* suffix : kSidecars) checkFileKind(opener.file + suffix, path + suffix, what);
  }

  Outcome outcome = opener.attempt();
  if (outcome == Outcome::Damaged) {
    std::string reason = opener.reason;
    opener.close();  // before its files are moved
    // The first attempt may have found the damaged file unwritable, which says nothing about the
    // fresh one.
    store->unwritableReason_.clear();
    std::string aside = asideName(path);
    std::error_code ec;
    fs::rename(opener.file, aside, ec);
    if (ec) throw StoreError(what + " " + path + " is damaged (" + reason + ") and cannot be moved aside: " + ec.message());
    // The sidecars take the same new base name, so the copy stays complete and the fresh file does
    // not start beside a journal belonging to the old one.
    for (const char* suffix : kSidecars) {
      if (pathExists(opener.file + suffix)) {
        fs::rename(opener.file + suffix, aside + suffix, ec);
        if (ec) throw StoreError("cannot move " + path + suffix + " aside: " + ec.message());
      }
    }
    store->movedAside_ = aside;
    if (console) console->warning(what + " " + path + " is damaged (" + reason + "); moved it to " + aside + " and started a fresh one");
    // There is no third attempt: if this one is also Damaged, the check below throws.
    outcome = opener.attempt();
  }
  if (outcome != Outcome::Ok) {
    opener.close();
    throw StoreError("cannot open the " + what + " " + path + ": " + opener.reason);
  }
  if (!store->unwritableReason_.empty() && console)
    console->warning(what + " " + path + " cannot be written (" + store->unwritableReason_ + "); changes will not be saved");
  return store;
}

// What opening found comes first. Otherwise a store on a file asks lastingStorageProblem() on each
// call, so writable() can turn false during the run; a store in memory never asks.
const std::string& SqliteStore::unwritableReason() const {
  if (!unwritableReason_.empty() || memory_) return unwritableReason_;
  return lastingStorageProblem();
}

SqliteStore::~SqliteStore() {
  // With statements still unfinalized, sqlite3_close_v2 puts off the real close until the last of
  // them is finalized.
  if (db_) sqlite3_close_v2(db_);
}

int SqliteStore::exec(const std::string& sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
  // Only a failure changes error_, so after a success it still holds the earlier message.
  if (rc != SQLITE_OK) error_ = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return rc;
}

void SqliteStore::noteError() { error_ = sqlite3_errmsg(db_); }

// Reads the connection's last error as well as `rc`, so call it straight after the failed write.
std::string SqliteStore::writeFailure(int rc) const {
  switch (rc & 0xff) {
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "the file is read-only";
    // The system's errno separates a full disk or read-only file system from other I/O errors;
    // when it is 0, SQLite's text for the code is used.
    case SQLITE_IOERR: {
      int sys = sqlite3_system_errno(db_);
      if (sys == ENOSPC) return "the disk is full";
      if (sys == EROFS) return "the file is read-only";
      return std::string("an I/O error (") + (sys != 0 ? std::strerror(sys) : sqlite3_errstr(rc)) + ")";
    }
    case SQLITE_CANTOPEN: return "the file cannot be opened for writing";
    default: return sqlite3_errmsg(db_);
  }
}

}  // namespace engine

/*
 * Keeps integer and string preferences in an SQLite table, with a map in memory that answers every
 * read. Opening loads the table into the map and then prepares the write statements. Each set or
 * delete goes to the database first and touches the map only once that has succeeded, so a failed
 * write leaves the old value readable. Failed writes return false and are reported to the console
 * if there is one, while a failed load or prepare throws StoreError.
 */
#include "engine/prefs.h"

#include <sqlite3.h>

#include <climits>
#include <vector>

#include "engine/console.h"
#include "engine/sqlite_store.h"

namespace engine {

namespace {

// These tags are stored in the type column, so changing them would make existing rows read
// differently.
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

// Both value columns may be NULL because a row fills only the one its type selects.
const std::vector<std::string>& schema() {
  static const std::vector<std::string> s = {
      "CREATE TABLE IF NOT EXISTS prefs ("
      " key TEXT PRIMARY KEY NOT NULL,"
      " type INTEGER NOT NULL,"
      " int_value INTEGER,"
      " text_value TEXT)"};
  return s;
}

}  // namespace

struct Prefs::Db {
  std::unique_ptr<SqliteStore> store;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::string error;  ///< what went wrong in the last failed call

  // The body runs before the members are destroyed, so the statements are finalized while the
  // store still exists. Finalizing a null statement does nothing, which covers an open that failed
  // halfway through preparing.
  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
  }

  sqlite3* handle() const { return store->db(); }

  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    // Copied at once, because SQLite may overwrite its message on the next call.
    error = sqlite3_errmsg(handle());
    return false;
  }

  /// Reads every row into `out`; values that do not fit what the game reads are left out and
  /// named in `skipped`.
  bool load(std::map<std::string, Value, std::less<>>& out, std::vector<std::string>& skipped) {
    sqlite3_stmt* stmt = nullptr;
    if (!prepare("SELECT key, type, int_value, text_value FROM prefs", &stmt)) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (!keyText) continue;
      // The explicit byte count keeps keys that contain a zero byte whole.
      std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      int type = sqlite3_column_int(stmt, 1);
      if (type == kTypeInt) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // An INTEGER column can still hold text or a larger number. Without the range test
        // 2147483648 would wrap to -2147483648 in the cast below; here it is skipped and the key
        // counts as absent.
        if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
          auto shown = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
          skipped.push_back("'" + key + "' holds " + (shown ? shown : "NULL") + ", not a 32-bit integer");
          continue;
        }
        out[std::move(key)] = static_cast<int32_t>(v);
      } else if (type == kTypeString) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        // NULL text becomes an empty string, so the key still exists.
        out[std::move(key)] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 3))) : std::string();
      }
    }
    // The message is taken before finalizing, which could replace it.
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(handle());
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
  }

  /// Steps a prepared write to completion and resets it; false (with `error` set) on failure.
  bool run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(handle());
    sqlite3_reset(stmt);
    // Resetting keeps the bindings, so they are cleared separately. This drops pointers into the
    // caller's strings and makes parameters the next write does not bind NULL.
    sqlite3_clear_bindings(stmt);
    return ok;
  }
};

std::unique_ptr<Prefs> Prefs::open(const std::string& path, Console* console) {
  std::unique_ptr<Prefs> prefs(new Prefs());
  prefs->console_ = console;
  prefs->path_ = path;
  auto db = std::make_unique<Db>();
  db->store = SqliteStore::open(path, schema(), console, "preferences store");
  std::vector<std::string> skipped;
  // A read that breaks off is fatal, whereas single unusable values only lead to the warning
  // below.
  if (!db->load(prefs->values_, skipped)) throw StoreError("cannot read the preferences store " + path + ": " + db->error);
  if (!skipped.empty() && console) {
    std::string list;
    for (auto& s : skipped) list += (list.empty() ? "" : "; ") + s;
    console->warning("preferences store " + path + ": " + list + "; read as the default");
  }
  // The statements are prepared once and reused for every write, and an SQL problem shows here
  // instead of at the first save.
  for (auto [sql, stmt] :
       {std::pair{"INSERT OR REPLACE INTO prefs (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4)", &db->upsert},
        std::pair{"DELETE FROM prefs WHERE key = ?1", &db->remove}, std::pair{"DELETE FROM prefs", &db->removeAll}}) {
    if (!db->prepare(sql, stmt)) throw StoreError("cannot use the preferences store " + path + ": " + db->error);
  }
  prefs->db_ = std::move(db);
  return prefs;
}

// SQLite keeps this database in memory only, so its contents vanish when the connection closes.
std::unique_ptr<Prefs> Prefs::inMemory() { return open(":memory:"); }

const std::string& Prefs::movedAside() const { return db_->store->movedAside(); }
bool Prefs::writable() const { return db_->store->writable(); }
const std::string& Prefs::unwritableReason() const { return db_->store->unwritableReason(); }

Prefs::~Prefs() = default;

// A value of the other type counts as missing and is not converted: after setString("n", "5"),
// getInt("n", 7) returns 7, although hasKey("n") is true.
int32_t Prefs::getInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

bool Prefs::hasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

bool Prefs::setInt(const std::string& key, int32_t value) { return write(key, value); }

bool Prefs::setString(const std::string& key, const std::string& value) { return write(key, value); }

bool Prefs::write(const std::string& key, const Value& v) {
  sqlite3_stmt* stmt = db_->upsert;
  // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so key and v must stay
  // unchanged until run() has cleared the bindings.
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  // An integer leaves parameter 4 unbound and a string leaves parameter 3 unbound. As the whole
  // row is replaced, a key that changes type keeps nothing of its old value.
  if (const int32_t* i = std::get_if<int32_t>(&v)) {
    sqlite3_bind_int(stmt, 2, kTypeInt);
    sqlite3_bind_int(stmt, 3, *i);
  } else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_int(stmt, 2, kTypeString);
    sqlite3_bind_text(stmt, 4, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  if (!db_->run(stmt)) {
    if (console_) console_->error("cannot save preference '" + key + "': " + db_->error);
    return false;
  }
  auto it = values_.find(key);
  if (it != values_.end())
    it->second = v;
  else
    values_.emplace(key, v);
  return true;
}

// Deleting a key that does not exist succeeds too, since a DELETE matching no row still runs to
// completion.
bool Prefs::deleteKey(const std::string& key) {
  sqlite3_stmt* stmt = db_->remove;
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (!db_->run(stmt)) {
    if (console_) console_->error("cannot delete preference '" + key + "': " + db_->error);
    return false;
  }
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  return true;
}

bool Prefs::deleteAll() {
  if (!db_->run(db_->removeAll)) {
    if (console_) console_->error("cannot delete all preferences: " + db_->error);
    return false;
  }
  values_.clear();
  return true;
}

}  // namespace engine

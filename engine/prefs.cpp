/*
 * Answers reads from a map in memory and writes each change through to a SQLite table. Opening
 * fills the map, prepares the three write statements and, when a damaged file was moved aside,
 * carries over the rows still readable in it. A change updates the map first, records what is now
 * unsaved, then runs one shared save routine. That routine forgets the unsaved changes only once
 * they are written, so a failed change stays readable and goes out with the next one.
 */
#include "engine/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/console.h"
#include "engine/lasting_storage.h"
#include "engine/sqlite_store.h"

namespace engine {

namespace {

// Both numbers are stored in the type column, so renumbering them would make rows in existing
// stores read as the wrong type.
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

const std::vector<std::string>& schema() {
  static const std::vector<std::string> s = {
      "CREATE TABLE IF NOT EXISTS prefs ("
      " key TEXT PRIMARY KEY NOT NULL,"
      " type INTEGER NOT NULL,"
      " int_value INTEGER,"
      " text_value TEXT)"};
  return s;
}

using Value = std::variant<int32_t, std::string>;

/// Reads every row of `prefs` into `out`; values that do not fit what the game reads are left out
/// and named in `skipped`.
bool loadFrom(sqlite3* db, std::map<std::string, Value, std::less<>>& out, std::vector<std::string>& skipped,
              std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, int_value, text_value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (!keyText) continue;
    // The length comes from SQLite, so a NUL inside the key does not cut it short.
    std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    int type = sqlite3_column_int(stmt, 1);
    if (type == kTypeInt) {
      sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      // 2147483648 is one above INT32_MAX: such a row is left out of the map and getInt() gives
      // the fallback, but the row itself stays in the table.
      if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
        auto shown = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        skipped.push_back("'" + key + "' holds " + (shown ? shown : "NULL") + ", not a 32-bit integer");
        continue;
      }
      out[std::move(key)] = static_cast<int32_t>(v);
    } else if (type == kTypeString) {
      // A NULL text reads as an empty string. A row whose type is neither constant is passed over
      // without an entry in `skipped`.
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
      out[std::move(key)] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 3))) : std::string();
    }
  }
  // The loop also ends on an error, when `out` may already hold some of the rows.
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

}  // namespace

// The store together with the statements prepared on its connection, and the text of the last
// failure for save() and open() to pass on.
struct Prefs::Db {
  std::unique_ptr<SqliteStore> store;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::string error;  ///< what went wrong in the last failed call

  // The body runs before the members are destroyed, so the statements are finalized while the
  // store still exists. Finalizing a null one does nothing, which covers an open() that threw
  // halfway through preparing.
  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
  }

  sqlite3* handle() const { return store->db(); }

  bool prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(handle());
    return false;
  }

  bool load(std::map<std::string, Value, std::less<>>& out, std::vector<std::string>& skipped) {
    return loadFrom(handle(), out, skipped, error);
  }

  /// Steps a prepared write to completion and resets it; false (with `error` set to why, in the
  /// player's words) on failure.
  bool run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = store->writeFailure(rc);
    // The reason is taken before the reset. The reset and the cleared bindings follow on failure
    // too, as the same statement serves the next key.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }

  bool exec(const char* sql) {
    int rc = store->exec(sql);
    if (rc != SQLITE_OK) error = store->writeFailure(rc);
    return rc == SQLITE_OK;
  }
};

namespace {

// The rows of a store moved aside, read through a connection that runs nothing of the file's
// own (no views, no triggers) and changes nothing in it. False when its `prefs` table is gone,
// unreadable or the file fails its check.
bool readAside(const std::string& aside, std::map<std::string, Value, std::less<>>& out,
               std::vector<std::string>& skipped) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it has to be closed as
    // well.
    sqlite3_close_v2(db);
    return false;
  }
  // The last option keeps closing this connection from checkpointing a leftover write-ahead log
  // into the file.
  for (auto [op, on] : {std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}, std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                        std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                        std::pair{SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1}})
    sqlite3_db_config(db, op, on, static_cast<int*>(nullptr));
  bool sound = false;
  sqlite3_stmt* check = nullptr;
  // quick_check gives the single row "ok" for a sound file and otherwise rows describing problems,
  // so the first row decides.
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sound = text && std::string(text) == "ok";
  }
  sqlite3_finalize(check);
  std::string error;
  bool ok = sound && loadFrom(db, out, skipped, error);
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const std::string& path, Console* console, const std::vector<std::string>& knownKeys) {
  std::unique_ptr<Prefs> prefs(new Prefs());
  prefs->console_ = console;
  prefs->path_ = path;
  auto db = std::make_unique<Db>();
  db->store = SqliteStore::open(path, schema(), console, "preferences store");
  std::vector<std::string> skipped;
  if (!db->load(prefs->values_, skipped)) throw StoreError("cannot read the preferences store " + path + ": " + db->error);
  if (!skipped.empty() && console) {
    std::string list;
    for (auto& s : skipped) list += (list.empty() ? "" : "; ") + s;
    console->warning("preferences store " + path + ": " + list + "; read as the default");
  }
  for (auto [sql, stmt] :
       {std::pair{"INSERT OR REPLACE INTO prefs (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4)", &db->upsert},
        std::pair{"DELETE FROM prefs WHERE key = ?1", &db->remove}, std::pair{"DELETE FROM prefs", &db->removeAll}}) {
    if (!db->prepare(sql, stmt)) throw StoreError("cannot use the preferences store " + path + ": " + db->error);
  }
  // From here on movedAside(), salvage() and save() can be used, as they all go through db_.
  prefs->db_ = std::move(db);
  // A store that opens unwritable starts with its reason set, so the first failing save counts as
  // part of a running streak and gives no further notice.
  prefs->failure_ = prefs->db_->store->writable() ? "" : prefs->db_->store->unwritableReason();
  if (!prefs->movedAside().empty()) prefs->salvage(prefs->movedAside(), knownKeys);
  return prefs;
}

void Prefs::salvage(const std::string& aside, const std::vector<std::string>& knownKeys) {
  std::map<std::string, Value, std::less<>> found;
  std::vector<std::string> skipped;
  // The rows land in a local map first, so a read that breaks off halfway leaves values_
  // untouched.
  if (!readAside(aside, found, skipped)) return;
  size_t carried = 0;
  for (auto& [key, value] : found) {
    if (!knownKeys.empty() && std::find(knownKeys.begin(), knownKeys.end(), key) == knownKeys.end()) continue;
    values_[key] = value;
    // Marking the keys here instead of calling write() for each lets the one save() below commit
    // them together. If it fails they stay dirty for the next set.
    dirty_.insert(key);
    ++carried;
  }
  if (carried == 0) return;
  repaired_ = std::to_string(carried) + (carried == 1 ? " saved value was" : " saved values were") +
              " carried over from the damaged store, kept as " + aside;
  if (console_) console_->warning("preferences store " + path_ + " repaired: " + repaired_);
  save();
}

std::unique_ptr<Prefs> Prefs::inMemory() { return open(":memory:"); }

const std::string& Prefs::movedAside() const { return db_->store->movedAside(); }
bool Prefs::writable() const { return unwritableReason().empty(); }
// The last failed save's reason takes precedence over the store's own.
const std::string& Prefs::unwritableReason() const { return failure_.empty() ? db_->store->unwritableReason() : failure_; }

// db_ is still null when open() threw before handing it over.
Prefs::~Prefs() {
  // A last try for what failed to reach the disk; quietly, as the console may be gone by now.
  if (db_ && unsaved() > 0) {
    console_ = nullptr;
    save();
  }
}

int32_t Prefs::getInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // Nothing is converted: after setString("level", "5"), getInt("level", 1) returns 1, while
  // hasKey("level") is true.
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

bool Prefs::setInt(const std::string& key, int32_t value) { return write(key, Value(value)); }

bool Prefs::setString(const std::string& key, const std::string& value) { return write(key, Value(value)); }

bool Prefs::deleteKey(const std::string& key) { return write(key, std::nullopt); }

bool Prefs::deleteAll() {
  values_.clear();
  // Deleting every row covers the pending single changes too, so unsaved() is 1 until this is
  // written.
  dirty_.clear();
  clearAll_ = true;
  return save();
}

bool Prefs::write(const std::string& key, std::optional<Value> v) {
  if (v) {
    auto it = values_.find(key);
    if (it != values_.end())
      it->second = std::move(*v);
    else
      values_.emplace(key, std::move(*v));
  } else if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
  }
  // Marked even if the map had no such key: a row left out at load can still be deleted from the
  // table this way.
  dirty_.insert(key);
  return save();
}

// If setting "a" failed and "b" is set next, dirty_ holds two keys, so both go out between BEGIN
// and COMMIT, and either both reach the table or neither does.
bool Prefs::save() {
  Db& db = *db_;
  // One value is one statement, its own commit; more (after failures) go in one transaction.
  const bool batch = dirty_.size() + (clearAll_ ? 1 : 0) > 1;
  // IMMEDIATE takes the write lock at once, so a locked database shows here and not halfway
  // through.
  bool ok = !batch || db.exec("BEGIN IMMEDIATE");
  // Has to come before the loop, or it would wipe values set since the deleteAll().
  if (ok && clearAll_) ok = db.run(db.removeAll);
  for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
    const std::string& key = *it;
    auto found = values_.find(key);
    // A dirty key missing from the map stands for a deletion.
    sqlite3_stmt* stmt = found == values_.end() ? db.remove : db.upsert;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (found != values_.end()) {
      if (const int32_t* i = std::get_if<int32_t>(&found->second)) {
        sqlite3_bind_int(stmt, 2, kTypeInt);
        sqlite3_bind_int(stmt, 3, *i);
      } else {
        const std::string& text = std::get<std::string>(found->second);
        sqlite3_bind_int(stmt, 2, kTypeString);
        // SQLITE_STATIC makes no copy: the text stays in values_, unchanged until run() has
        // stepped and cleared the bindings. The column not bound for this type is therefore NULL.
        sqlite3_bind_text(stmt, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    ok = db.run(stmt);
  }
  if (ok && batch) ok = db.exec("COMMIT");
  if (!ok) {
    if (batch) {
      std::string why = db.error;
      // The result is ignored, since after a failed BEGIN there is nothing to roll back.
      db.store->exec("ROLLBACK");
      db.error = why;
    }
    // Asked before failure_ is set, which would make writable() false.
    const bool firstOfStreak = writable();
    failure_ = db.error;
    if (firstOfStreak && console_)
      console_->notice("progress is not being saved: " + path_ + " cannot be written (" + failure_ +
                        "); the game keeps what is set until it can");
    return false;
  }
  const bool wasFailing = !failure_.empty() && failure_ != lastingStorageProblem();
  // Counted before the clearing below, which brings it to 0.
  const size_t written = unsaved();
  dirty_.clear();
  clearAll_ = false;
  failure_.clear();
  db.store->noteWritten();
  if (wasFailing && console_)
    console_->log("preferences store " + path_ + " can be written again; saved the " + std::to_string(written) +
                  (written == 1 ? " value" : " values") + " held meanwhile");
  return true;
}

}  // namespace engine

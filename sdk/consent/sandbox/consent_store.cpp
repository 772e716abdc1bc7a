/*
 * Keeps consent values as key and text pairs in SQLite, with a full copy in memory. open() loads
 * the rows into values_, and get() answers from that map without touching the database. set() and
 * remove() change the map first and then the table through run(), so a failed write still takes
 * effect for this run.
 */
#include "sdk/consent/sandbox/consent_store.h"

#include <sqlite3.h>

#include "engine/sqlite_store.h"

namespace sdk::consent::sandbox {

namespace {
constexpr const char* kSchema = "CREATE TABLE consent (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
}

std::unique_ptr<ConsentStore> ConsentStore::open(const std::string& path, std::string* notes) {
  std::unique_ptr<ConsentStore> s(new ConsentStore());
  s->store_ = engine::SqliteStore::open(path, {kSchema}, nullptr, "consent store");
  // notes is written only when there is something to report, so a caller can pass an empty string
  // and test whether it is still empty.
  if (notes) {
    if (!s->store_->movedAside().empty())
      *notes = "consent store " + path + " was damaged; moved it to " + s->store_->movedAside() + " and started afresh";
    else if (!s->store_->writable())
      *notes = "consent store " + path + " cannot be written (" + s->store_->unwritableReason() + "); answers last this run only";
  }
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(s->store_->db(), "SELECT key, value FROM consent", -1, &read, nullptr) != SQLITE_OK)
    throw engine::StoreError("cannot read the consent store " + path + ": " + sqlite3_errmsg(s->store_->db()));
  while (sqlite3_step(read) == SQLITE_ROW) {
    auto k = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    auto v = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
    // SQLite can hand back a null text pointer, from which a std::string must not be built.
    if (k && v) s->values_[k] = v;
  }
  sqlite3_finalize(read);
  return s;
}

ConsentStore::~ConsentStore() = default;

const std::string& ConsentStore::path() const { return store_->path(); }

std::optional<std::string> ConsentStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool ConsentStore::run(const char* sql, const std::string& key, const std::string* value) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(store_->db(), sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying; key and value outlive the
    // statement, which is finalized before returning.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
    rc = sqlite3_step(stmt);
  }
  // Neither statement returns rows, so success is SQLITE_DONE. The message is copied at once,
  // since later calls on the connection may replace it.
  const bool ok = rc == SQLITE_DONE;
  if (!ok) error_ = sqlite3_errmsg(store_->db());
  sqlite3_finalize(stmt);
  return ok;
}

bool ConsentStore::set(const std::string& key, const std::string& value) {
  values_[key] = value;
  return run("INSERT OR REPLACE INTO consent (key, value) VALUES (?1, ?2)", key, &value);
}

bool ConsentStore::remove(const std::string& key) {
  values_.erase(key);
  return run("DELETE FROM consent WHERE key = ?1", key, nullptr);
}

}  // namespace sdk::consent::sandbox

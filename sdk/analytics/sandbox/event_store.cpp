/*
 * Keeps analytics events in an SQLite database so that they outlast the process and can be
 * uploaded later. open() opens the database and prepares five statements, which the instance
 * reuses until its destruction. Events enter through append() as not uploaded, come back through
 * pendingUpload() and are flagged by markUploaded(). Both writes run through transaction(), which
 * keeps all of a batch or nothing. After a failed write or a failed pendingUpload(), error_ holds
 * the reason.
 */
#include "sdk/analytics/sandbox/event_store.h"

#include <sqlite3.h>

namespace sdk::analytics::sandbox {

const std::vector<std::string>& EventStore::schema() {
  // Rows start with uploaded = 0, so the partial index covers just the backlog and stays small
  // however many sent events pile up.
  static const std::vector<std::string> statements = {
      "CREATE TABLE events ("
      " run_id TEXT NOT NULL,"
      " seq INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " time INTEGER NOT NULL,"
      " uploaded INTEGER NOT NULL DEFAULT 0,"
      " PRIMARY KEY (run_id, seq))",
      "CREATE INDEX events_not_uploaded ON events (uploaded) WHERE uploaded = 0",
      "CREATE INDEX events_name ON events (name)",
  };
  return statements;
}

std::unique_ptr<EventStore> EventStore::open(const std::string& path, engine::Console* console) {
  // If a prepare below throws, the destructor finalizes the statements made so far; the rest are
  // null, which sqlite3_finalize ignores.
  std::unique_ptr<EventStore> store(new EventStore());
  store->store_ = engine::SqliteStore::open(path, schema(), console, "analytics store");
  sqlite3* db = store->store_->db();
  auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
      throw engine::StoreError("analytics store " + path + ": " + sqlite3_errmsg(db));
  };
  prepare("INSERT OR IGNORE INTO events (run_id, seq, name, time) VALUES (?1, ?2, ?3, ?4)", &store->insert_);
  prepare("SELECT run_id, seq, name, time FROM events WHERE uploaded = 0 ORDER BY rowid LIMIT ?1", &store->pending_);
  prepare("UPDATE events SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &store->mark_);
  prepare("SELECT count(*) FROM events", &store->count_);
  prepare("SELECT count(*) FROM events WHERE uploaded = 0", &store->countPending_);
  return store;
}

EventStore::~EventStore() {
  for (sqlite3_stmt* s : {insert_, pending_, mark_, count_, countPending_}) sqlite3_finalize(s);
}

// The message is read first because the ROLLBACK would replace it.
void EventStore::fail() {
  error_ = sqlite3_errmsg(store_->db());
  sqlite3_exec(store_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Runs stmt once per event in one transaction: binds run id and seq, and with `withBody` also the
// name and the time.
bool EventStore::transaction(const std::vector<StoredEvent>& events, sqlite3_stmt* stmt, bool withBody) {
  if (events.empty()) return true;
  if (store_->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    error_ = store_->lastError();
    return false;
  }
  for (const StoredEvent& e : events) {
    // SQLITE_STATIC lets SQLite read the strings in place: the events outlive each step, and the
    // bindings are replaced before the next one.
    sqlite3_bind_text(stmt, 1, e.runId.data(), static_cast<int>(e.runId.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 2, e.seq);
    if (withBody) {
      sqlite3_bind_text(stmt, 3, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(stmt, 4, e.timeMs);
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
      fail();
      return false;
    }
  }
  // A failed COMMIT can leave the transaction open; fail() rolls it back so that the next BEGIN
  // can work.
  if (store_->exec("COMMIT") != SQLITE_OK) {
    fail();
    return false;
  }
  return true;
}

bool EventStore::append(const std::vector<StoredEvent>& events) { return transaction(events, insert_, true); }

bool EventStore::markUploaded(const std::vector<StoredEvent>& events) { return transaction(events, mark_, false); }

std::vector<StoredEvent> EventStore::pendingUpload(size_t limit) {
  std::vector<StoredEvent> out;
  sqlite3_bind_int64(pending_, 1, static_cast<sqlite3_int64>(limit));
  auto text = [&](int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(pending_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(pending_, col))) : std::string();
  };
  int rc;
  // On an error the rows read so far are still returned, and error_ tells why the list is short.
  while ((rc = sqlite3_step(pending_)) == SQLITE_ROW)
    out.push_back(StoredEvent{text(0), sqlite3_column_int64(pending_, 1), text(2), sqlite3_column_int64(pending_, 3)});
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(store_->db());
  sqlite3_reset(pending_);
  return out;
}

// Gives -1 when no row comes back, so a failed count cannot pass for 0.
int64_t EventStore::scalar(sqlite3_stmt* stmt) {
  int64_t n = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return n;
}

int64_t EventStore::count() { return scalar(count_); }
int64_t EventStore::countPendingUpload() { return scalar(countPending_); }

}  // namespace sdk::analytics::sandbox

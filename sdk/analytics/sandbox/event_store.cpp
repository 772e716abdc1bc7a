/*
 * Keeps events and studio rows in SQLite until they are uploaded, through statements that open()
 * prepares once and every later call reuses. append() stores rows as not uploaded, the pending
 * queries read them back oldest first together with their run's origin, and markUploaded() sets
 * their flag without deleting them. Writes of more than one row go through transaction(), which
 * undoes all of them at the first failure and leaves the reason in error_. The statements and
 * error_ are shared by the methods without a lock, so calls must not overlap.
 */
#include "sdk/analytics/sandbox/event_store.h"

#include <sqlite3.h>

namespace sdk::analytics::sandbox {

namespace {

// SQLITE_STATIC means SQLite keeps the pointer and copies nothing, so the string must stay alive
// and unchanged until the statement has been stepped. The callers bind strings that outlive the
// step.
void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* stmt, int col) {
  // The text is asked for before its length, because reading it may convert the value and the
  // length must be that of the converted text. A NULL column becomes an empty string.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Steps stmt once and resets it; the step's result code.
int stepOnce(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  // Without the reset the statement could not be bound again and might keep its hold on the
  // database.
  sqlite3_reset(stmt);
  return rc;
}

// Marks the (run id, seq) of each row uploaded with `mark`.
template <class Rows>
bool markEach(const Rows& rows, sqlite3_stmt* mark) {
  // A pair that matches no row still ends in SQLITE_DONE, so marking a row twice is no error. When
  // the third of five fails, the false return makes transaction() undo the first two as well.
  for (const auto& r : rows) {
    bindText(mark, 1, r.runId);
    sqlite3_bind_int64(mark, 2, r.seq);
    if (stepOnce(mark) != SQLITE_DONE) return false;
  }
  return true;
}

// The origin of a pending row (its run's entry in runs; empty for a run stored before installs
// were known), the last three columns of the pending queries.
#define ORIGIN_COLUMNS " coalesce(r.install_id, ''), coalesce(r.app_version, ''), coalesce(r.platform, '')"

// Reads three columns from `first` on, in the order of ORIGIN_COLUMNS: 4 for events, 5 for studio
// rows. A column added to a pending query before them moves that number.
RowOrigin columnOrigin(sqlite3_stmt* stmt, int first) {
  return RowOrigin{columnText(stmt, first), columnText(stmt, first + 1), columnText(stmt, first + 2)};
}

}  // namespace

const std::vector<std::string>& EventStore::schema() {
  // The partial indexes hold only rows still to upload, so finding those stays quick while
  // uploaded rows pile up. Both row tables keep SQLite's implicit rowid, which the pending queries
  // use as the order of insertion.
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
      "CREATE TABLE studio_rows ("
      " run_id TEXT NOT NULL,"
      " seq INTEGER NOT NULL,"
      " table_name TEXT NOT NULL,"
      " fields TEXT NOT NULL,"
      " time INTEGER NOT NULL,"
      " uploaded INTEGER NOT NULL DEFAULT 0,"
      " PRIMARY KEY (run_id, seq))",
      "CREATE INDEX studio_rows_not_uploaded ON studio_rows (uploaded) WHERE uploaded = 0",
      "CREATE INDEX studio_rows_table ON studio_rows (table_name)",
      "CREATE TABLE install (id TEXT NOT NULL)",
      "CREATE TABLE runs ("
      " run_id TEXT PRIMARY KEY,"
      " install_id TEXT NOT NULL,"
      " app_version TEXT NOT NULL,"
      " platform TEXT NOT NULL)",
  };
  return statements;
}

std::unique_ptr<EventStore> EventStore::open(const std::string& path, engine::Console* console) {
  // When a later step throws, the destructor finalizes the statements prepared so far; the others
  // are still null, which sqlite3_finalize ignores.
  std::unique_ptr<EventStore> store(new EventStore());
  store->store_ = engine::SqliteStore::open(path, schema(), console, "analytics store");
  sqlite3* db = store->store_->db();
  auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
      throw engine::StoreError("analytics store " + path + ": " + sqlite3_errmsg(db));
  };
  // A repeated run id and sequence leaves the first row as it was and still steps to SQLITE_DONE,
  // so append() can be retried with the same rows.
  prepare("INSERT OR IGNORE INTO events (run_id, seq, name, time) VALUES (?1, ?2, ?3, ?4)", &store->insert_);
  // The left join keeps events whose run has no entry in runs; an inner join would never upload
  // them.
  prepare("SELECT e.run_id, e.seq, e.name, e.time," ORIGIN_COLUMNS
          " FROM events e LEFT JOIN runs r ON r.run_id = e.run_id WHERE e.uploaded = 0 ORDER BY e.rowid LIMIT ?1",
          &store->pending_);
  prepare("UPDATE events SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &store->mark_);
  prepare("SELECT count(*) FROM events", &store->count_);
  prepare("SELECT (SELECT count(*) FROM events WHERE uploaded = 0) + (SELECT count(*) FROM studio_rows WHERE uploaded = 0)",
          &store->countPending_);
  prepare("INSERT OR IGNORE INTO studio_rows (run_id, seq, table_name, fields, time) VALUES (?1, ?2, ?3, ?4, ?5)", &store->insertStudio_);
  // The inner query picks the table of the oldest pending row. With pending rows of tables a, b,
  // a, the first batch holds both rows of a, and b follows once they are marked.
  prepare("SELECT s.run_id, s.seq, s.table_name, s.fields, s.time," ORIGIN_COLUMNS
          " FROM studio_rows s LEFT JOIN runs r ON r.run_id = s.run_id WHERE s.uploaded = 0 AND s.table_name = "
          "(SELECT table_name FROM studio_rows WHERE uploaded = 0 ORDER BY rowid LIMIT 1) ORDER BY s.rowid LIMIT ?1",
          &store->pendingStudio_);
  prepare("UPDATE studio_rows SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &store->markStudio_);
  prepare("SELECT count(*) FROM studio_rows", &store->countStudio_);
  prepare("SELECT id FROM install ORDER BY rowid DESC LIMIT 1", &store->readInstall_);
  prepare("INSERT INTO install (id) VALUES (?1)", &store->writeInstall_);
  prepare("INSERT OR REPLACE INTO runs (run_id, install_id, app_version, platform) VALUES (?1, ?2, ?3, ?4)", &store->addRun_);
  return store;
}

EventStore::~EventStore() {
  // The statements must be finalized before the connection closes; store_ is destroyed only after
  // this body has run.
  for (sqlite3_stmt* s : {insert_, pending_, mark_, count_, countPending_, insertStudio_, pendingStudio_, markStudio_, countStudio_,
                          readInstall_, writeInstall_, addRun_})
    sqlite3_finalize(s);
}

void EventStore::fail() {
  // The message is read first, since the ROLLBACK would replace it. The ROLLBACK's own result is
  // ignored: SQLite may already have rolled back by itself.
  error_ = sqlite3_errmsg(store_->db());
  sqlite3_exec(store_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

template <class Steps>
bool EventStore::transaction(Steps&& steps) {
  // IMMEDIATE takes the write lock now, so a database locked by another writer fails here and not
  // halfway through the steps. No transaction is open then, so there is nothing to roll back.
  if (store_->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    error_ = store_->lastError();
    return false;
  }
  // COMMIT runs only when the steps succeeded, and a COMMIT that fails is rolled back like a
  // failed step.
  if (!steps() || store_->exec("COMMIT") != SQLITE_OK) {
    fail();
    return false;
  }
  return true;
}

bool EventStore::append(const std::vector<StoredEvent>& events, const std::vector<StoredStudioRow>& studioRows) {
  if (events.empty() && studioRows.empty()) return true;
  return transaction([&] {
    for (const StoredEvent& e : events) {
      bindText(insert_, 1, e.runId);
      sqlite3_bind_int64(insert_, 2, e.seq);
      bindText(insert_, 3, e.name);
      sqlite3_bind_int64(insert_, 4, e.timeMs);
      if (stepOnce(insert_) != SQLITE_DONE) return false;
    }
    for (const StoredStudioRow& r : studioRows) {
      bindText(insertStudio_, 1, r.runId);
      sqlite3_bind_int64(insertStudio_, 2, r.seq);
      bindText(insertStudio_, 3, r.table);
      bindText(insertStudio_, 4, r.fields);
      sqlite3_bind_int64(insertStudio_, 5, r.timeMs);
      if (stepOnce(insertStudio_) != SQLITE_DONE) return false;
    }
    return true;
  });
}

bool EventStore::markUploaded(const std::vector<StoredEvent>& events) {
  return events.empty() || transaction([&] { return markEach(events, mark_); });
}

bool EventStore::markUploaded(const std::vector<StoredStudioRow>& rows) {
  return rows.empty() || transaction([&] { return markEach(rows, markStudio_); });
}

template <class Row, class Make>
std::vector<Row> EventStore::pending(sqlite3_stmt* stmt, size_t limit, Make&& make) {
  std::vector<Row> out;
  sqlite3_bind_int64(stmt, 1, static_cast<sqlite3_int64>(limit));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(make(stmt));
  // An error ends the list early: rows read before it are still returned, and only error_ tells of
  // it.
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(store_->db());
  sqlite3_reset(stmt);
  return out;
}

std::vector<StoredEvent> EventStore::pendingUpload(size_t limit) {
  return pending<StoredEvent>(pending_, limit, [](sqlite3_stmt* s) {
    return StoredEvent{columnText(s, 0), sqlite3_column_int64(s, 1), columnText(s, 2), sqlite3_column_int64(s, 3), columnOrigin(s, 4)};
  });
}

std::vector<StoredStudioRow> EventStore::pendingStudioUpload(size_t limit) {
  return pending<StoredStudioRow>(pendingStudio_, limit, [](sqlite3_stmt* s) {
    return StoredStudioRow{columnText(s, 0), sqlite3_column_int64(s, 1), columnText(s, 2), columnText(s, 3), sqlite3_column_int64(s, 4),
                           columnOrigin(s, 5)};
  });
}

std::string EventStore::installId() {
  std::string id;
  if (sqlite3_step(readInstall_) == SQLITE_ROW) id = columnText(readInstall_, 0);
  sqlite3_reset(readInstall_);
  return id;
}

bool EventStore::setInstallId(const std::string& id) {
  // Delete and insert share one transaction, so a failed insert brings the previous id back.
  return transaction([&] {
    if (store_->exec("DELETE FROM install") != SQLITE_OK) return false;
    bindText(writeInstall_, 1, id);
    return stepOnce(writeInstall_) == SQLITE_DONE;
  });
}

bool EventStore::addRun(const std::string& runId, const RowOrigin& origin) {
  // A single statement is a transaction of its own, so this one needs no BEGIN and sets error_
  // itself.
  bindText(addRun_, 1, runId);
  bindText(addRun_, 2, origin.installId);
  bindText(addRun_, 3, origin.appVersion);
  bindText(addRun_, 4, origin.platform);
  if (stepOnce(addRun_) == SQLITE_DONE) return true;
  error_ = sqlite3_errmsg(store_->db());
  return false;
}

int64_t EventStore::scalar(sqlite3_stmt* stmt) {
  // A count that cannot be read is -1, so a caller waiting for 0 does not take a failure for an
  // empty backlog.
  int64_t n = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return n;
}

int64_t EventStore::count() { return scalar(count_); }
int64_t EventStore::countStudioRows() { return scalar(countStudio_); }
int64_t EventStore::countPendingUpload() { return scalar(countPending_); }

}  // namespace sdk::analytics::sandbox

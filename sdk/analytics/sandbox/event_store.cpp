#include "sdk/analytics/sandbox/event_store.h"

#include <sqlite3.h>

namespace sdk::analytics::sandbox {

namespace {

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* stmt, int col) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// The origin of a pending row: the last three columns of the pending queries.
RowOrigin columnOrigin(sqlite3_stmt* stmt, int first) {
  return RowOrigin{columnText(stmt, first), columnText(stmt, first + 1), columnText(stmt, first + 2)};
}

}  // namespace

const std::vector<std::string>& EventStore::schema() {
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
      "CREATE TABLE ad_revenue ("
      " run_id TEXT NOT NULL,"
      " seq INTEGER NOT NULL,"
      " format TEXT NOT NULL,"
      " value_micros INTEGER NOT NULL,"
      " currency TEXT NOT NULL,"
      " level INTEGER NOT NULL,"
      " time INTEGER NOT NULL,"
      " uploaded INTEGER NOT NULL DEFAULT 0,"
      " PRIMARY KEY (run_id, seq))",
      "CREATE INDEX ad_revenue_not_uploaded ON ad_revenue (uploaded) WHERE uploaded = 0",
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
  std::unique_ptr<EventStore> store(new EventStore());
  store->store_ = engine::SqliteStore::open(path, schema(), console, "analytics store");
  sqlite3* db = store->store_->db();
  auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
      throw engine::StoreError("analytics store " + path + ": " + sqlite3_errmsg(db));
  };
  prepare("INSERT OR IGNORE INTO events (run_id, seq, name, time) VALUES (?1, ?2, ?3, ?4)", &store->insert_);
  prepare("INSERT OR IGNORE INTO ad_revenue (run_id, seq, format, value_micros, currency, level, time)"
          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
          &store->insertRevenue_);
  prepare("SELECT e.run_id, e.seq, e.name, e.time, coalesce(r.install_id, ''), coalesce(r.app_version, ''), coalesce(r.platform, '')"
          " FROM events e LEFT JOIN runs r ON r.run_id = e.run_id WHERE e.uploaded = 0 ORDER BY e.rowid LIMIT ?1",
          &store->pending_);
  prepare("SELECT a.run_id, a.seq, a.format, a.value_micros, a.currency, a.level, a.time,"
          " coalesce(r.install_id, ''), coalesce(r.app_version, ''), coalesce(r.platform, '')"
          " FROM ad_revenue a LEFT JOIN runs r ON r.run_id = a.run_id WHERE a.uploaded = 0 ORDER BY a.rowid LIMIT ?1",
          &store->pendingRevenue_);
  prepare("UPDATE events SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &store->mark_);
  prepare("UPDATE ad_revenue SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &store->markRevenue_);
  prepare("SELECT count(*) FROM events", &store->count_);
  prepare("SELECT (SELECT count(*) FROM events WHERE uploaded = 0) + (SELECT count(*) FROM ad_revenue WHERE uploaded = 0)",
          &store->countPending_);
  prepare("SELECT count(*) FROM ad_revenue", &store->countRevenue_);
  prepare("SELECT id FROM install ORDER BY rowid DESC LIMIT 1", &store->readInstall_);
  prepare("INSERT OR REPLACE INTO runs (run_id, install_id, app_version, platform) VALUES (?1, ?2, ?3, ?4)", &store->addRun_);
  return store;
}

EventStore::~EventStore() {
  for (sqlite3_stmt* s : {insert_, insertRevenue_, pending_, pendingRevenue_, mark_, markRevenue_, count_, countPending_, countRevenue_,
                          readInstall_, addRun_})
    sqlite3_finalize(s);
}

void EventStore::fail() {
  error_ = sqlite3_errmsg(store_->db());
  sqlite3_exec(store_->db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool EventStore::begin() {
  if (store_->exec("BEGIN IMMEDIATE") == SQLITE_OK) return true;
  error_ = store_->lastError();
  return false;
}

bool EventStore::commit() {
  if (store_->exec("COMMIT") == SQLITE_OK) return true;
  fail();
  return false;
}

// Runs a bound statement inside a transaction; on failure the transaction is rolled back.
bool EventStore::step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc == SQLITE_DONE) return true;
  fail();
  return false;
}

bool EventStore::append(const std::vector<StoredEvent>& events, const std::vector<StoredRevenue>& revenue) {
  if (events.empty() && revenue.empty()) return true;
  if (!begin()) return false;
  for (const StoredEvent& e : events) {
    bindText(insert_, 1, e.runId);
    sqlite3_bind_int64(insert_, 2, e.seq);
    bindText(insert_, 3, e.name);
    sqlite3_bind_int64(insert_, 4, e.timeMs);
    if (!step(insert_)) return false;
  }
  for (const StoredRevenue& r : revenue) {
    bindText(insertRevenue_, 1, r.runId);
    sqlite3_bind_int64(insertRevenue_, 2, r.seq);
    bindText(insertRevenue_, 3, r.format);
    sqlite3_bind_int64(insertRevenue_, 4, r.valueMicros);
    bindText(insertRevenue_, 5, r.currency);
    sqlite3_bind_int(insertRevenue_, 6, r.level);
    sqlite3_bind_int64(insertRevenue_, 7, r.timeMs);
    if (!step(insertRevenue_)) return false;
  }
  return commit();
}

template <class Row>
bool EventStore::mark(const std::vector<Row>& rows, sqlite3_stmt* stmt) {
  if (rows.empty()) return true;
  if (!begin()) return false;
  for (const Row& r : rows) {
    bindText(stmt, 1, r.runId);
    sqlite3_bind_int64(stmt, 2, r.seq);
    if (!step(stmt)) return false;
  }
  return commit();
}

bool EventStore::markUploaded(const std::vector<StoredEvent>& events) {
  return mark(events, mark_);
}

bool EventStore::markUploaded(const std::vector<StoredRevenue>& revenue) {
  return mark(revenue, markRevenue_);
}

std::vector<StoredEvent> EventStore::pendingUpload(size_t limit) {
  std::vector<StoredEvent> out;
  sqlite3_bind_int64(pending_, 1, static_cast<sqlite3_int64>(limit));
  int rc;
  while ((rc = sqlite3_step(pending_)) == SQLITE_ROW)
    out.push_back(StoredEvent{columnText(pending_, 0), sqlite3_column_int64(pending_, 1), columnText(pending_, 2),
                              sqlite3_column_int64(pending_, 3), columnOrigin(pending_, 4)});
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(store_->db());
  sqlite3_reset(pending_);
  return out;
}

std::vector<StoredRevenue> EventStore::pendingRevenue(size_t limit) {
  std::vector<StoredRevenue> out;
  sqlite3_stmt* s = pendingRevenue_;
  sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(limit));
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    out.push_back(StoredRevenue{columnText(s, 0), sqlite3_column_int64(s, 1), columnText(s, 2), sqlite3_column_int64(s, 3),
                                columnText(s, 4), sqlite3_column_int(s, 5), sqlite3_column_int64(s, 6), columnOrigin(s, 7)});
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(store_->db());
  sqlite3_reset(s);
  return out;
}

std::string EventStore::installId() {
  std::string id;
  if (sqlite3_step(readInstall_) == SQLITE_ROW) id = columnText(readInstall_, 0);
  sqlite3_reset(readInstall_);
  return id;
}

bool EventStore::setInstallId(const std::string& id) {
  if (!begin()) return false;
  if (store_->exec("DELETE FROM install") != SQLITE_OK) {
    fail();
    return false;
  }
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(store_->db(), "INSERT INTO install (id) VALUES (?1)", -1, &insert, nullptr) != SQLITE_OK) {
    fail();
    return false;
  }
  bindText(insert, 1, id);
  const bool ok = step(insert);
  sqlite3_finalize(insert);
  return ok && commit();
}

bool EventStore::addRun(const std::string& runId, const RowOrigin& origin) {
  bindText(addRun_, 1, runId);
  bindText(addRun_, 2, origin.installId);
  bindText(addRun_, 3, origin.appVersion);
  bindText(addRun_, 4, origin.platform);
  const int rc = sqlite3_step(addRun_);
  sqlite3_reset(addRun_);
  if (rc == SQLITE_DONE) return true;
  error_ = sqlite3_errmsg(store_->db());
  return false;
}

int64_t EventStore::scalar(sqlite3_stmt* stmt) {
  int64_t n = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return n;
}

int64_t EventStore::count() { return scalar(count_); }
int64_t EventStore::countPendingUpload() { return scalar(countPending_); }
int64_t EventStore::countRevenue() { return scalar(countRevenue_); }

}  // namespace sdk::analytics::sandbox

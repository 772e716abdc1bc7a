#include "sdk/analytics/sandbox/event_store.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace sdk::analytics {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;

bool isDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool pathExists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string asideName(const std::string& path) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  std::string name = base;
  for (int n = 2; pathExists(name) || pathExists(name + "-wal") || pathExists(name + "-shm"); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

// Moves a damaged database and its -wal/-shm aside; returns the new name, empty on failure.
std::string moveAside(const std::string& path, std::string& error) {
  std::string aside = asideName(path);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    error = "cannot move " + path + " aside: " + ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!pathExists(path + suffix)) continue;
    fs::rename(path + suffix, aside + suffix, ec);
    if (ec) {
      error = "cannot move " + path + suffix + " aside: " + ec.message();
      return {};
    }
  }
  return aside;
}

}  // namespace

bool EventStore::exec(const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) error_ = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return rc == SQLITE_OK;
}

bool EventStore::prepare(const char* sql, sqlite3_stmt** stmt) {
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  if (rc != SQLITE_OK) error_ = sqlite3_errmsg(db_);
  return rc == SQLITE_OK;
}

// Opens and checks the file; returns SQLITE_OK or the code of what failed.
int EventStore::setUp() {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
    if (!exec(sql)) return sqlite3_extended_errcode(db_);
  sqlite3_stmt* check = nullptr;
  if (!prepare("PRAGMA quick_check", &check)) return sqlite3_extended_errcode(db_);
  rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    std::string first = text ? text : "";
    if (first != "ok") {
      error_ = "quick_check: " + first;
      rc = SQLITE_CORRUPT;
    } else {
      rc = SQLITE_OK;
    }
  } else {
    error_ = sqlite3_errmsg(db_);
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_OK) return rc;
  if (!exec("CREATE TABLE IF NOT EXISTS events ("
            " run_id TEXT NOT NULL,"
            " seq INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " time INTEGER NOT NULL,"
            " uploaded INTEGER NOT NULL DEFAULT 0,"
            " PRIMARY KEY (run_id, seq));"
            "CREATE INDEX IF NOT EXISTS events_not_uploaded ON events (uploaded) WHERE uploaded = 0;"))
    return sqlite3_extended_errcode(db_);
  bool ok = prepare("INSERT OR IGNORE INTO events (run_id, seq, name, time) VALUES (?1, ?2, ?3, ?4)", &insert_) &&
            prepare("SELECT run_id, seq, name, time FROM events WHERE uploaded = 0 ORDER BY rowid LIMIT ?1", &pending_) &&
            prepare("UPDATE events SET uploaded = 1 WHERE run_id = ?1 AND seq = ?2", &mark_) &&
            prepare("SELECT count(*) FROM events", &count_) &&
            prepare("SELECT count(*) FROM events WHERE uploaded = 0", &countPending_);
  return ok ? SQLITE_OK : sqlite3_extended_errcode(db_);
}

std::unique_ptr<EventStore> EventStore::open(const std::string& path, const Warn& warn, std::string* error) {
  std::unique_ptr<EventStore> store(new EventStore());
  store->path_ = path;
  int rc = store->setUp();
  if (rc != SQLITE_OK && isDamage(rc)) {
    std::string reason = store->error_;
    store.reset(new EventStore());  // closes the connection before its files move
    store->path_ = path;
    std::string aside = moveAside(path, store->error_);
    if (aside.empty()) {
      if (error) *error = store->error_;
      return nullptr;
    }
    if (warn) warn("analytics store " + path + " is damaged (" + reason + "); moved it to " + aside + " and started a fresh one");
    rc = store->setUp();
    store->movedAside_ = aside;
  }
  if (rc != SQLITE_OK) {
    if (error) *error = store->error_;
    return nullptr;
  }
  return store;
}

EventStore::~EventStore() {
  for (sqlite3_stmt* s : {insert_, pending_, mark_, count_, countPending_}) sqlite3_finalize(s);
  if (db_) sqlite3_close_v2(db_);
}

bool EventStore::append(const std::vector<StoredEvent>& events) {
  if (events.empty()) return true;
  if (!exec("BEGIN IMMEDIATE")) return false;
  for (const StoredEvent& e : events) {
    sqlite3_bind_text(insert_, 1, e.runId.data(), static_cast<int>(e.runId.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 2, e.seq);
    sqlite3_bind_text(insert_, 3, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 4, e.timeMs);
    int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) {
      error_ = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (!exec("COMMIT")) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

std::vector<StoredEvent> EventStore::pendingUpload(size_t limit) {
  std::vector<StoredEvent> out;
  sqlite3_bind_int64(pending_, 1, static_cast<sqlite3_int64>(limit));
  int rc;
  while ((rc = sqlite3_step(pending_)) == SQLITE_ROW) {
    StoredEvent e;
    auto text = [&](int col) {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(pending_, col));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(pending_, col))) : std::string();
    };
    e.runId = text(0);
    e.seq = sqlite3_column_int64(pending_, 1);
    e.name = text(2);
    e.timeMs = sqlite3_column_int64(pending_, 3);
    out.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
  sqlite3_reset(pending_);
  return out;
}

bool EventStore::markUploaded(const std::vector<StoredEvent>& events) {
  if (events.empty()) return true;
  if (!exec("BEGIN IMMEDIATE")) return false;
  for (const StoredEvent& e : events) {
    sqlite3_bind_text(mark_, 1, e.runId.data(), static_cast<int>(e.runId.size()), SQLITE_STATIC);
    sqlite3_bind_int64(mark_, 2, e.seq);
    int rc = sqlite3_step(mark_);
    sqlite3_reset(mark_);
    if (rc != SQLITE_DONE) {
      error_ = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (!exec("COMMIT")) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

int64_t EventStore::scalar(sqlite3_stmt* stmt) {
  int64_t n = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return n;
}

int64_t EventStore::count() { return scalar(count_); }
int64_t EventStore::countPendingUpload() { return scalar(countPending_); }

}  // namespace sdk::analytics

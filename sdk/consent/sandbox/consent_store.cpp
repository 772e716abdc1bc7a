#include "sdk/consent/sandbox/consent_store.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace sdk::consent::sandbox {

namespace {

namespace fs = std::filesystem;

bool damaged(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string asideName(const std::string& path) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp, name = base;
  for (int n = 2; exists(name) || exists(name + "-wal") || exists(name + "-shm"); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

struct ConsentStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  std::string error;
  int code = SQLITE_OK;

  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    if (handle) sqlite3_close_v2(handle);
  }

  bool fail(int rc) {
    code = rc;
    error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    return false;
  }

  bool exec(const char* sql) {
    int rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || fail(rc);
  }

  /// Opens, configures, checks and reads the database into `out`.
  bool open(const std::string& path, std::map<std::string, std::string>& out) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 2000);
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL")) return false;
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(check, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
      code = SQLITE_CORRUPT;
      error = "quick_check: " + verdict;
      return false;
    }
    if (!exec("CREATE TABLE IF NOT EXISTS consent (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")) return false;
    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(handle, "SELECT key, value FROM consent", -1, &read, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      auto k = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
      auto v = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      if (k && v) out[k] = v;
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) return fail(rc);
    rc = sqlite3_prepare_v3(handle, "INSERT OR REPLACE INTO consent (key, value) VALUES (?1, ?2)", -1, SQLITE_PREPARE_PERSISTENT, &upsert,
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(handle, "DELETE FROM consent WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase, nullptr);
    return rc == SQLITE_OK || fail(rc);
  }

  bool run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE || fail(rc);
  }
};

std::unique_ptr<ConsentStore> ConsentStore::open(const std::string& path, std::string* warning) {
  std::unique_ptr<ConsentStore> store(new ConsentStore());
  store->path_ = path;
  if (path != ":memory:") {
    fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) throw std::runtime_error("cannot create the folder of the consent store " + path + ": " + ec.message());
  }
  auto db = std::make_unique<Db>();
  if (!db->open(path, store->values_)) {
    if (!damaged(db->code)) throw std::runtime_error("cannot open the consent store " + path + ": " + db->error);
    std::string reason = db->error;
    db.reset();  // closed before its files move
    store->values_.clear();
    std::string aside = asideName(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::error_code ec;
      if (exists(path + suffix)) fs::rename(path + suffix, aside + suffix, ec);
      if (ec) throw std::runtime_error("cannot move the damaged consent store " + path + suffix + " aside: " + ec.message());
    }
    if (warning) *warning = "consent store " + path + " is damaged (" + reason + "); moved it to " + aside + " and started afresh";
    db = std::make_unique<Db>();
    if (!db->open(path, store->values_)) throw std::runtime_error("cannot open the consent store " + path + ": " + db->error);
  }
  store->db_ = std::move(db);
  return store;
}

ConsentStore::~ConsentStore() = default;

std::optional<std::string> ConsentStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool ConsentStore::set(const std::string& key, const std::string& value) {
  sqlite3_bind_text(db_->upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(db_->upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  if (!db_->run(db_->upsert)) {
    error_ = db_->error;
    return false;
  }
  values_[key] = value;
  return true;
}

bool ConsentStore::remove(const std::string& key) {
  sqlite3_bind_text(db_->erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (!db_->run(db_->erase)) {
    error_ = db_->error;
    return false;
  }
  values_.erase(key);
  return true;
}

}  // namespace sdk::consent::sandbox

#include "engine/prefs.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/console.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 2000;
constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;

// Why a file could not be opened as a store: a damaged file is moved aside, anything else (no
// permission, disk full, ...) is not the file's fault and is reported as it is.
enum class OpenFailure { None, Corrupt, Other };

OpenFailure failureOf(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenFailure::Corrupt : OpenFailure::Other;
}

std::string timestampNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

bool pathExists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A name for the corrupt copy that clashes with no earlier copy (nor its -wal/-shm).
std::string asideName(const std::string& path) {
  std::string base = path + ".corrupt-" + timestampNow();
  std::string name = base;
  for (int n = 2; pathExists(name) || pathExists(name + "-wal") || pathExists(name + "-shm"); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

struct Prefs::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::string error;  ///< what went wrong in the last failed call

  ~Db() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_finalize(removeAll);
    if (handle) sqlite3_close_v2(handle);
  }

  /// Runs `sql` to completion; returns the SQLite result code.
  int exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
  }

  int prepare(const char* sql, sqlite3_stmt** stmt) {
    int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) error = sqlite3_errmsg(handle);
    return rc;
  }

  /// Opens, configures and checks the database; returns why it failed, if it did.
  OpenFailure open(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      error = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
      return failureOf(rc);
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
      rc = exec(sql);
      if (rc != SQLITE_OK) return failureOf(rc);
    }
    if (OpenFailure f = quickCheck(); f != OpenFailure::None) return f;
    rc = exec(
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " type INTEGER NOT NULL,"
        " int_value INTEGER,"
        " text_value TEXT)");
    if (rc != SQLITE_OK) return failureOf(rc);
    for (auto [sql, stmt] :
         {std::pair{"INSERT OR REPLACE INTO prefs (key, type, int_value, text_value) VALUES (?1, ?2, ?3, ?4)", &upsert},
          std::pair{"DELETE FROM prefs WHERE key = ?1", &remove}, std::pair{"DELETE FROM prefs", &removeAll}}) {
      rc = prepare(sql, stmt);
      if (rc != SQLITE_OK) return failureOf(rc);
    }
    return OpenFailure::None;
  }

  OpenFailure quickCheck() {
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare("PRAGMA quick_check", &stmt);
    if (rc != SQLITE_OK) return failureOf(rc);
    rc = sqlite3_step(stmt);
    OpenFailure result = OpenFailure::None;
    if (rc == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string first = text ? text : "";
      if (first != "ok") {
        error = "quick_check: " + first;
        result = OpenFailure::Corrupt;
      }
    } else {
      error = sqlite3_errmsg(handle);
      result = failureOf(rc);
    }
    sqlite3_finalize(stmt);
    return result;
  }

  OpenFailure load(std::map<std::string, Value, std::less<>>& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = prepare("SELECT key, type, int_value, text_value FROM prefs", &stmt);
    if (rc != SQLITE_OK) return failureOf(rc);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (!keyText) continue;
      std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      int type = sqlite3_column_int(stmt, 1);
      if (type == kTypeInt) {
        out[std::move(key)] = static_cast<int32_t>(sqlite3_column_int(stmt, 2));
      } else if (type == kTypeString) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        out[std::move(key)] = text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 3))) : std::string();
      }
    }
    OpenFailure result = OpenFailure::None;
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(handle);
      result = failureOf(rc);
    }
    sqlite3_finalize(stmt);
    return result;
  }

  /// Steps a prepared write to completion and resets it; false (with `error` set) on failure.
  bool run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(handle);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
  }
};

std::unique_ptr<Prefs> Prefs::open(const std::string& path, Console* console) {
  std::unique_ptr<Prefs> prefs(new Prefs());
  prefs->console_ = console;
  prefs->path_ = path;

  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) throw std::runtime_error("cannot create the preferences directory " + parent.string() + ": " + ec.message());
  }

  auto db = std::make_unique<Db>();
  OpenFailure failure = db->open(path);
  if (failure == OpenFailure::None) failure = db->load(prefs->values_);
  if (failure == OpenFailure::Corrupt) {
    std::string reason = db->error;
    db.reset();  // closes the connection before its files are moved
    prefs->values_.clear();
    std::string aside = asideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) throw std::runtime_error("cannot move the corrupt preferences file " + path + " aside: " + ec.message());
    for (const char* suffix : {"-wal", "-shm"}) {
      if (pathExists(path + suffix)) {
        fs::rename(path + suffix, aside + suffix, ec);
        if (ec) throw std::runtime_error("cannot move " + path + suffix + " aside: " + ec.message());
      }
    }
    prefs->movedAside_ = aside;
    if (console)
      console->warning("preferences file " + path + " is damaged (" + reason + "); moved it to " + aside +
                       " and started a fresh store");
    db = std::make_unique<Db>();
    failure = db->open(path);
  }
  if (failure != OpenFailure::None) throw std::runtime_error("cannot open the preferences store " + path + ": " + db->error);
  prefs->db_ = std::move(db);
  return prefs;
}

std::unique_ptr<Prefs> Prefs::inMemory() { return open(":memory:"); }

Prefs::~Prefs() = default;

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
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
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

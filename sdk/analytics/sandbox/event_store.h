#pragma once
// analytics.db: the local event store, one SQLite database in the data directory.
//
//   events(run_id TEXT, seq INTEGER, name TEXT, time INTEGER, uploaded INTEGER)
//   primary key (run_id, seq); time in milliseconds since 1970 (UTC); uploaded 0 or 1
//
// Not thread-safe: one owner at a time (the client guards it with a mutex).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sdk::analytics {

struct StoredEvent {
  std::string runId;
  int64_t seq = 0;
  std::string name;
  int64_t timeMs = 0;
};

class EventStore {
 public:
  using Warn = std::function<void(std::string_view)>;
  /// Opens (creating if needed) the store at `path`. A file that is damaged or not a database is
  /// moved aside as "<path>.corrupt-<timestamp>" (with a warning through `warn`) and a fresh store
  /// started. Returns nullptr with `error` set when no store can be had (read-only folder, ...).
  static std::unique_ptr<EventStore> open(const std::string& path, const Warn& warn, std::string* error = nullptr);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  /// Writes the events in one transaction; on failure nothing of them is kept, false is returned
  /// and error() says why.
  bool append(const std::vector<StoredEvent>& events);
  /// Up to `limit` committed events not yet marked uploaded, oldest first.
  std::vector<StoredEvent> pendingUpload(size_t limit);
  /// Marks these (run id, seq) events uploaded, in one transaction.
  bool markUploaded(const std::vector<StoredEvent>& events);
  [[nodiscard]] int64_t count();
  [[nodiscard]] int64_t countPendingUpload();
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  /// Where a damaged file was moved at open, empty when none was.
  const std::string& movedAside() const { return movedAside_; }
  sqlite3* handle() const { return db_; }

 private:
  EventStore() = default;
  bool exec(const char* sql);
  bool prepare(const char* sql, sqlite3_stmt** stmt);
  int setUp();
  int64_t scalar(sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* pending_ = nullptr;
  sqlite3_stmt* mark_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  sqlite3_stmt* countPending_ = nullptr;
  std::string path_;
  std::string movedAside_;
  std::string error_;
};

}  // namespace sdk::analytics

#pragma once
// analytics.db: the local event store, one SQLite database in the data directory, opened as an
// engine::SqliteStore (a file that is not ours is moved aside, links are refused, a store that
// cannot be written still opens and says so).
//
//   events(run_id TEXT, seq INTEGER, name TEXT, time INTEGER, uploaded INTEGER)
//   studio_rows(run_id TEXT, seq INTEGER, table_name TEXT, fields TEXT, time INTEGER, uploaded INTEGER)
//   primary key (run_id, seq) in each; time in milliseconds since 1970 (UTC); uploaded 0 or 1;
//   a studio row's fields are one JSON object (sdk/analytics/studio.h). Events and studio rows
//   of one run share one sequence.
//   install(id TEXT)        the install id: one row, made at the first start
//   runs(run_id TEXT, install_id TEXT, app_version TEXT, platform TEXT)
//     where each run's rows come from; rows of a run without one (stored before installs were
//     known) upload with an empty install id, version and platform
//
// Tables missing from an older store are created when it opens; its rows stay.
// Not thread-safe: one owner at a time (the client guards it with a mutex).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sqlite_store.h"

struct sqlite3_stmt;

namespace engine {
class Console;
}

namespace sdk::analytics::sandbox {

/// Where a run's rows come from.
struct RowOrigin {
  std::string installId;
  std::string appVersion;
  std::string platform;  ///< "desktop" or "page"
};

struct StoredEvent {
  std::string runId;
  int64_t seq = 0;
  std::string name;
  int64_t timeMs = 0;
  RowOrigin origin;  ///< filled by pendingUpload()
};

/// A row for one of the studio's tables (sdk/analytics/studio.h).
struct StoredStudioRow {
  std::string runId;
  int64_t seq = 0;
  std::string table;
  std::string fields;  ///< a JSON object, field name to value
  int64_t timeMs = 0;
  RowOrigin origin;  ///< filled by pendingStudioUpload()
};

class EventStore {
 public:
  /// The statements of a fresh store.
  static const std::vector<std::string>& schema();
  /// Opens (creating if needed) the store at `path`; warnings (a damaged file moved aside, a
  /// store that cannot be written) go to `console`. Throws engine::StoreError when no store can be
  /// had at all.
  static std::unique_ptr<EventStore> open(const std::string& path, engine::Console* console);
  ~EventStore();
  EventStore(const EventStore&) = delete;
  EventStore& operator=(const EventStore&) = delete;

  /// Writes the events and studio rows in one transaction; on failure nothing of them is kept,
  /// false is returned and error() says why. A row already stored (same run id and sequence) is
  /// kept once.
  bool append(const std::vector<StoredEvent>& events, const std::vector<StoredStudioRow>& studioRows = {});
  /// Up to `limit` committed events not yet marked uploaded, oldest first.
  std::vector<StoredEvent> pendingUpload(size_t limit);
  /// Up to `limit` studio rows not yet marked uploaded, oldest first, all of one table: the table
  /// of the oldest such row.
  std::vector<StoredStudioRow> pendingStudioUpload(size_t limit);
  /// Marks these (run id, seq) events uploaded, in one transaction.
  bool markUploaded(const std::vector<StoredEvent>& events);
  /// The same for studio rows.
  bool markUploaded(const std::vector<StoredStudioRow>& rows);
  /// The stored install id; empty when none is stored yet (or it cannot be read).
  std::string installId();
  /// Stores `id` as the install id, in place of any before it.
  bool setInstallId(const std::string& id);
  /// Records where the rows of `runId` come from.
  bool addRun(const std::string& runId, const RowOrigin& origin);

  /// Events stored.
  [[nodiscard]] int64_t count();
  /// Studio rows stored.
  [[nodiscard]] int64_t countStudioRows();
  /// Events and studio rows not yet uploaded.
  [[nodiscard]] int64_t countPendingUpload();
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] engine::SqliteStore& store() { return *store_; }

 private:
  EventStore() = default;
  /// Runs each step in one transaction; a step returns its statement's result code.
  template <class Steps>
  bool transaction(Steps&& steps);
  /// The rows a pending-upload statement answers, each made by `make` from the statement.
  template <class Row, class Make>
  std::vector<Row> pending(sqlite3_stmt* stmt, size_t limit, Make&& make);
  int64_t scalar(sqlite3_stmt* stmt);
  void fail();

  std::unique_ptr<engine::SqliteStore> store_;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* pending_ = nullptr;
  sqlite3_stmt* mark_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
  sqlite3_stmt* countPending_ = nullptr;
  sqlite3_stmt* insertStudio_ = nullptr;
  sqlite3_stmt* pendingStudio_ = nullptr;
  sqlite3_stmt* markStudio_ = nullptr;
  sqlite3_stmt* countStudio_ = nullptr;
  sqlite3_stmt* readInstall_ = nullptr;
  sqlite3_stmt* writeInstall_ = nullptr;
  sqlite3_stmt* addRun_ = nullptr;
  std::string error_;
};

}  // namespace sdk::analytics::sandbox

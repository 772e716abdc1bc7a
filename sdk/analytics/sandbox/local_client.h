#pragma once
// The analytics client of the desktop build: events go to analytics.db in the data directory and,
// when an endpoint is given, on to ClickHouse.
//
// The store is opened on the client's writer thread, so making a client (at the game's start,
// before its first frame) does not wait for the file; what is logged meanwhile waits in the queue,
// and what reads the store or the install id waits for the open.
//
// logEvent() only checks the name and appends to an in-memory queue; the client's writer thread
// commits the queue in short batches (at most `batchWindow` after the first event of a batch,
// at once after flush(), and at destruction), so logging costs the caller next to nothing. The
// uploader thread, when on, posts committed events not yet uploaded and marks them on a 2xx
// answer; failures back off exponentially up to a cap.
//
// The client is also the studio's channel (sdk/analytics/studio.h): record() queues a studio row
// beside the events, in the same batches and the same sequence; rows do not wait for collection.
// They are uploaded after the events, one batch per table. Every row carries the install id: a
// random 128-bit id made at the first start and kept in the store (never derived from the device),
// made anew by resetInstallId(), with the game's version and platform.
//
// Names: 1 to 40 letters, digits and underscores. Any other name is dropped with one warning.
// Collection starts off: events logged while it is off are held in memory (at most
// `heldBeforeCollection`) and committed once it is switched on; switching it off drops them.
// A store that cannot be opened or written loses events with one warning per failure streak;
// nothing here ever throws into the game, except a check scripted to fail at its start.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sdk/analytics/analytics.h"
#include "sdk/analytics/sandbox/clickhouse_upload.h"
#include "sdk/analytics/sandbox/event_store.h"
#include "sdk/analytics/studio.h"

namespace engine {
class Console;
}

namespace sdk::analytics::sandbox {

/// This build's version and platform ("desktop", or "page" in a browser).
extern const char* const kAppVersion;
extern const char* const kPlatform;

struct ClientOptions {
  /// The store file (analytics.db in the data directory). Empty: events are counted, not kept.
  std::string storePath;

  /// What dependency checks report, and how long (real time, on a worker thread) they take.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::chrono::milliseconds checkDelay{10};
  /// Starting a check throws (a device where the SDK cannot start at all).
  bool checkFailsToStart = false;

  /// Longest time an event waits in memory before its batch is committed.
  std::chrono::milliseconds batchWindow{100};
  /// Events kept while collection is still off (beyond: dropped).
  size_t heldBeforeCollection = 1000;

  /// The game's version and platform that rows carry.
  std::string appVersion = kAppVersion;
  std::string platform = kPlatform;
  /// Added to the system clock for the time stored with each row (a device's shifted clock).
  std::chrono::milliseconds clockOffset{0};

  /// ClickHouse's HTTP address ("http://127.0.0.1:8123"); empty: no upload.
  std::string uploadEndpoint;
  size_t uploadBatch = 1000;
  std::chrono::milliseconds backoffFirst{1000};
  std::chrono::milliseconds backoffCap{60000};
  /// How a batch is posted; empty: libcurl with the timeouts below.
  Transport transport;
  CurlTransportOptions curl;

  /// Where warning lines go (a dropped name, a store that cannot be written, a failing upload):
  /// written from any of the client's threads. nullptr: nowhere. Must outlive the client.
  engine::Console* console = nullptr;
  /// After each commit, with the highest sequence number committed so far (writer thread).
  std::function<void(int64_t)> onCommitted;
  /// Before each pause after a failed upload, with its length (uploader thread).
  std::function<void(std::chrono::milliseconds)> onRetryPause;
};

struct ClientStats {
  int64_t logged = 0;            ///< accepted into the queue
  int64_t droppedName = 0;       ///< refused for their name (events and studio rows)
  int64_t studioRows = 0;        ///< studio rows accepted into the queue (not in logged)
  int64_t droppedCollection = 0; ///< logged while collection was off and not kept
  int64_t committed = 0;         ///< events and studio rows
  int64_t lost = 0;              ///< accepted but not written (store unavailable or failing)
  int64_t uploaded = 0;          ///< events and studio rows
  int64_t skippedRows = 0;       ///< stored studio rows too damaged to upload (marked, not sent)
  int64_t uploadFailures = 0;
  int64_t checksStarted = 0;
  int64_t collectionSwitches = 0;
  int64_t defaultAppCalls = 0;
};

/// Whether the client accepts `name` (1 to 40 of [A-Za-z0-9_]).
bool isEventName(std::string_view name);

class LocalClient final : public Analytics, public StudioChannel {
 public:
  explicit LocalClient(ClientOptions options);
  /// Commits what is queued, stops the threads (an upload in flight is abandoned).
  ~LocalClient() override;
  LocalClient(const LocalClient&) = delete;
  LocalClient& operator=(const LocalClient&) = delete;

  std::shared_ptr<PendingCheck> checkAndFixDependencies() override;
  const App& defaultApp() override;
  void setAnalyticsCollectionEnabled(bool on) override;
  void logEvent(std::string_view name) override;
  void flush() override;
  void record(StudioRow row) override;
  /// Rows logged after the call belong to a new install and a new run (those queued before keep
  /// theirs); the new id is kept in the store.
  void resetInstallId() override;

  /// Asks for a commit and waits until the store is open and everything logged before the call
  /// is committed (or lost); false when `timeout` passed first.
  bool flushAndWait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until no committed event is left to upload; false when `timeout` passed first.
  bool waitUploaded(std::chrono::milliseconds timeout);
  /// At exit: commits what is queued and makes one attempt at once to upload what is pending
  /// (waking the uploader from a pause after failures), waiting at most `limit` in all, less when
  /// `giveUp` turns true (a second quit request). True when it uploaded everything. What is
  /// not delivered stays in the store for the next run, as always.
  bool deliverPending(std::chrono::milliseconds limit, const std::function<bool()>& giveUp = {});

  /// The page's upload (browser build only, driven by the browser's timers): posts the next batch
  /// to the page's own server; and the browser's answer to it (0: none arrived).
  void uploadStep();
  void uploadAnswered(long status);

  /// Scripting for tests.
  void setDependencyStatus(DependencyStatus s);
  void setCheckFailsToStart(bool on);

  [[nodiscard]] bool collectionEnabled() const { return collection_.load(std::memory_order_relaxed); }
  [[nodiscard]] std::string runId() const;
  [[nodiscard]] std::string installId() const;
  [[nodiscard]] ClientStats stats() const;
  /// Whether the store is open (false after it could not be opened).
  [[nodiscard]] bool storeOpen() const;
  [[nodiscard]] bool uploading() const { return uploader_.joinable() || pageUpload_; }

 private:
  /// An event, or with a table a studio row (its fields in `name`, as a JSON object).
  struct Queued {
    std::string name;
    int64_t seq;
    int64_t timeMs;
    std::string table;
    std::string runId;  ///< the run it was logged in
  };

  void writerLoop();
  void commit(std::vector<Queued>& batch);
  /// The highest sequence number of a batch (not always its last: held events join the queue
  /// after rows recorded meanwhile).
  static int64_t highestSeq(const std::vector<Queued>& batch);
  /// Records a batch as committed (ok) or lost; the console warning for a new failure streak is
  /// the caller's to write when this returns true. Under mutex_ where the client has threads.
  bool noteBatch(const std::vector<Queued>& batch, bool ok);
  /// Writes the batch to the store (which must be open); false with `error` when it could not.
  bool writeBatch(std::vector<Queued>& batch, std::string& error);
  /// What goes up next: the oldest events not yet uploaded, else the oldest studio rows of one table.
  struct Upload {
    std::vector<StoredEvent> events;
    std::vector<StoredStudioRow> rows;
    std::string url;
    std::string body;
    size_t skipped = 0;  ///< rows left out of the body as damaged
    [[nodiscard]] bool empty() const { return events.empty() && rows.empty(); }
    [[nodiscard]] size_t size() const { return events.size() + rows.size(); }
  };
  Upload nextUpload();
  void uploadLoop();
  void warn(const std::string& line);
  /// Opens the store at options_.storePath, if any; a store that cannot be opened is one warning.
  void openStore();
  /// Queues a logged event (held instead while collection is off); true when it is the first of
  /// a new batch, which the caller then has committed. Under mutex_ where the client has threads.
  bool enqueue(std::string_view name, int64_t timeMs);
  /// Queues a studio row, whatever the collection switch; the same answer. Under mutex_ likewise.
  bool enqueueRow(const StudioRow& row, int64_t timeMs);
  /// Whether an endpoint was given and can be uploaded to (one warning when not).
  bool mayUpload();
  /// Whether the store is there to upload from (one warning when not). Once the store is opened.
  bool storeToUploadFrom();
  /// Waits until the writer has opened the store (or found it cannot be had), which it does
  /// first; `lock` holds mutex_.
  void waitOpened(std::unique_lock<std::mutex>& lock) const;
  /// Reads the install id from the store, or makes one, and records this run's origin. Right
  /// after openStore(), before anything else reads the store or the install id.
  void openInstall();
  [[nodiscard]] RowOrigin originOf(const std::string& installId) const;
  [[nodiscard]] int64_t nowMs() const;

  ClientOptions options_;
  std::string runId_;      ///< under mutex_ (resetInstallId() starts a new run)
  std::string installId_;  ///< under mutex_
  std::string insertUrl_;
  std::atomic<bool> collection_{false};

  // Queue, sequence numbers and stop flag, shared with the writer.
  mutable std::mutex mutex_;
  std::condition_variable queueCv_;
  std::condition_variable committedCv_;
  std::condition_variable stopCv_;  ///< wakes waiting checks at destruction
  std::vector<Queued> queue_;
  std::vector<Queued> held_;  ///< logged while collection is off
  int64_t nextSeq_ = 1;
  // Counts, not sequence numbers, tell a flush when it is done: held events join the queue after
  // studio rows recorded meanwhile, with lower sequence numbers.
  int64_t queued_ = 0;   ///< events and rows handed to the writer
  int64_t done_ = 0;     ///< of those, committed or lost
  int64_t doneSeq_ = 0;  ///< highest sequence committed or lost
  bool flushRequested_ = false;
  bool stop_ = false;
  bool opened_ = false;  ///< the writer has tried to open the store (desktop)
  mutable std::condition_variable openedCv_;
  ClientStats stats_;
  std::optional<App> app_;
  DependencyStatus scriptedStatus_;
  bool scriptedFailToStart_;

  // The store, shared by writer and uploader.
  mutable std::mutex storeMutex_;
  std::unique_ptr<EventStore> store_;
  bool storeFailing_ = false;

  // Uploader.
  std::condition_variable uploadCv_;
  bool newCommits_ = false;
  bool uploadNow_ = false;  ///< wake the uploader from its pause for one attempt
  std::atomic<bool> cancelUpload_{false};

  // The page's upload: the batch in flight and the pause before the next try.
  bool pageUpload_ = false;
  bool uploadInFlight_ = false;
  bool uploadScheduled_ = false;
  bool uploadFailing_ = false;
  std::chrono::milliseconds backoff_{0};
  std::optional<Upload> sent_;

  std::vector<std::thread> checks_;
  std::thread writer_;
  std::thread uploader_;
};

}  // namespace sdk::analytics::sandbox

/*
 * Carries the local client's events from the call that logs them to the next upload. enqueue() and
 * enqueueRow() number entries from one shared sequence and queue them, writeBatch() moves a batch
 * into the store, and noteBatch() settles the counters. nextUpload() later reads pending rows back
 * and builds their address and body. openStore() has to run before openInstall(), which takes a
 * missing store to mean an install id for this run only.
 */
#include "sdk/analytics/sandbox/client_parts.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/console.h"
#include "sdk/analytics/sandbox/local_client.h"

namespace sdk::analytics::sandbox {

namespace {

constexpr size_t kMaxNameLength = 40;
constexpr size_t kMaxNameShown = 64;

}  // namespace

#ifdef __EMSCRIPTEN__
const char* const kPlatform = "page";
#else
const char* const kPlatform = "desktop";
#endif
const char* const kAppVersion = VEXLOT_APP_VERSION;

std::string newRunId() {
  std::random_device rd;
  // std::random_device may be deterministic on some platforms, so the clock is mixed in to keep
  // the ids of two runs apart.
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char* hex = "0123456789abcdef";
  std::string id(32, '0');
  for (size_t i = 0; i < id.size(); i += 16) {
    uint64_t v = gen();
    // Each 64-bit draw gives 16 hex digits, lowest four bits first: a value ending in 0x2f starts
    // with "f2". Two draws fill the 32 characters.
    for (size_t j = 0; j < 16; ++j) id[i + j] = hex[(v >> (4 * j)) & 15];
  }
  return id;
}

std::string shownName(std::string_view name) {
  std::string out;
  // Control characters become '?', so a line break in a name cannot split the warning. A name of
  // 70 bytes shows its first 64 and then "...".
  for (char c : name.substr(0, kMaxNameShown)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (name.size() > kMaxNameShown) out += "...";
  return out;
}

int64_t eventTimeMs() {
  using namespace std::chrono;
  // Wall-clock time, because it is stored and compared across runs; a steady clock has no common
  // starting point.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string droppedRowWarning(const StudioRow& row) {
  return "analytics: dropped a row for the studio table '" + shownName(row.table) +
         "': table and field names are 1 to 40 of a-z, 0-9 and _, starting with a letter, no field twice";
}

bool isEventName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  // Compared as ASCII ranges so the locale has no say. A name of 40 characters passes, one of 41
  // does not.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void LocalClient::openStore() {
  // An empty path means no store is wanted: store_ stays null and nothing is warned about.
  if (options_.storePath.empty()) return;
  try {
    store_ = EventStore::open(options_.storePath, options_.console);
    // The store said once that it cannot be written; the lost batches add no line of their own.
    storeFailing_ = !store_->store().writable();
  } catch (const engine::StoreError& e) {
    // Marks the failure as already reported, so noteBatch() does not announce the first lost batch
    // as a new one.
    storeFailing_ = true;
    warn(std::string("analytics: events of this run are not kept: ") + e.what());
  }
}

RowOrigin LocalClient::originOf(const std::string& installId) const { return RowOrigin{installId, options_.appVersion, options_.platform}; }

int64_t LocalClient::nowMs() const { return eventTimeMs() + options_.clockOffset.count(); }

void LocalClient::openInstall() {
  if (!store_) {
    installId_ = newRunId();  // for this run only
    return;
  }
  installId_ = store_->installId();
  // No id yet means this store is new. If the fresh id cannot be saved, this run still uses it,
  // but the next one will make another.
  if (installId_.empty()) {
    installId_ = newRunId();
    if (!store_->setInstallId(installId_)) warn("analytics: cannot keep the install id in " + options_.storePath + " (" + store_->error() + ")");
  }
  // Needs the final install id, so it comes last. The store gets install, version and platform
  // here, once for the run; writeBatch() leaves the origin of each row empty.
  if (!store_->addRun(runId_, originOf(installId_)))
    warn("analytics: cannot record this run in " + options_.storePath + " (" + store_->error() + ")");
}

// Returns true only when the entry went into an empty queue. A held event takes its sequence
// number right away and so keeps its place in the order, while a dropped one takes none: with a
// cap of 2, the third event only raises droppedCollection. The empty table field marks an entry as
// an event.
bool LocalClient::enqueue(std::string_view name, int64_t timeMs) {
  if (!collection_.load(std::memory_order_relaxed)) {
    // Held until collection is switched on, as a device keeps what the app logs before its
    // analytics start; beyond the cap, and when collection never comes on, they are gone.
    if (held_.size() < options_.heldBeforeCollection)
      held_.push_back(Queued{std::string(name), nextSeq_++, timeMs, {}, runId_});
    else
      ++stats_.droppedCollection;
    return false;
  }
  ++stats_.logged;
  ++queued_;
  queue_.push_back(Queued{std::string(name), nextSeq_++, timeMs, {}, runId_});
  return queue_.size() == 1;
}

// Unlike enqueue(), this does not look at the collection switch. The entry's name field carries
// the row's fields as JSON text, and a non-empty table is what tells writeBatch() that it is a
// row, so row.table must not be empty.
bool LocalClient::enqueueRow(const StudioRow& row, int64_t timeMs) {
  nlohmann::json fields = nlohmann::json::object();
  // If a field name came twice, the later value would replace the earlier one.
  for (const auto& [name, value] : row.fields) std::visit([&, n = name](const auto& v) { fields[n] = v; }, value);
  ++stats_.studioRows;
  ++queued_;
  queue_.push_back(Queued{fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), nextSeq_++, timeMs, row.table, runId_});
  return queue_.size() == 1;
}

int64_t LocalClient::highestSeq(const std::vector<Queued>& batch) {
  int64_t last = 0;
  // Takes the maximum, so the batch need not be in sequence order; an empty batch gives 0.
  for (const Queued& q : batch) last = std::max(last, q.seq);
  return last;
}

// done_ and doneSeq_ also advance for a lost batch: they tell what has been dealt with, not what
// was stored. The result is true only for the first loss after a success, so the outcomes ok,
// lost, lost, ok, lost return false, true, false, false, true.
bool LocalClient::noteBatch(const std::vector<Queued>& batch, bool ok) {
  const auto n = static_cast<int64_t>(batch.size());
  done_ += n;
  doneSeq_ = std::max(doneSeq_, highestSeq(batch));
  if (ok) {
    stats_.committed += n;
    storeFailing_ = false;
    return false;
  }
  stats_.lost += n;
  const bool newStreak = !storeFailing_;
  storeFailing_ = true;
  return newStreak;
}

// Moves the strings out of the batch but leaves its size and sequence numbers, which noteBatch()
// needs. store_ must be set.
bool LocalClient::writeBatch(std::vector<Queued>& batch, std::string& error) {
  std::vector<StoredEvent> events;
  std::vector<StoredStudioRow> rows;
  for (Queued& q : batch) {
    if (q.table.empty())
      events.push_back(StoredEvent{std::move(q.runId), q.seq, std::move(q.name), q.timeMs, {}});
    else
      rows.push_back(StoredStudioRow{std::move(q.runId), q.seq, std::move(q.table), std::move(q.name), q.timeMs, {}});
  }
  // Events and rows go in with a single call, so one result covers the batch, which noteBatch()
  // counts as a whole.
  if (store_->append(events, rows)) return true;
  error = store_->error();
  return false;
}

LocalClient::Upload LocalClient::nextUpload() {
  Upload u;
  {
    // The lock covers only the reads; the JSON is built after it is released, so other users of
    // the store do not wait for that. Studio rows get their turn only when no events are pending.
    std::lock_guard lock(storeMutex_);
    u.events = store_->pendingUpload(options_.uploadBatch);
    if (u.events.empty()) u.rows = store_->pendingStudioUpload(options_.uploadBatch);
  }
  if (!u.events.empty()) {
    u.url = insertUrl_;
    u.body = jsonEachRow(u.events);
  } else if (!u.rows.empty()) {
    u.body = jsonEachRow(u.rows, u.skipped);
    // A table name that is no studio name can only come from a tampered store: never sent.
    if (isStudioName(u.rows.front().table)) {
      // The address comes from the first row alone, so a batch must hold rows of a single table.
      u.url = studioInsertUrl(options_.uploadEndpoint, u.rows.front().table);
    } else {
      // The whole batch counts as skipped, while u.rows stays filled to show which rows were
      // meant.
      u.skipped = u.rows.size();
      u.body.clear();
    }
  }
  // A page posts to its own server's fixed path for the table, which builds the insert itself.
  if (pageUpload_ && !u.body.empty()) u.url = options_.uploadEndpoint + (u.events.empty() ? u.rows.front().table : std::string("events"));
  // An empty body means there is nothing to post, either because nothing is pending or because
  // every row was skipped. The address does not tell, as it may be set in the second case.
  return u;
}

bool LocalClient::mayUpload() {
  // An empty endpoint is the plain way to have no upload, so it gets no warning, unlike an address
  // that cannot be used.
  if (options_.uploadEndpoint.empty()) return false;
  if (!isUploadEndpoint(options_.uploadEndpoint)) {
    warn("analytics: upload is off: '" + shownName(options_.uploadEndpoint) + "' is not an http or https address");
    return false;
  }
  return true;
}

bool LocalClient::storeToUploadFrom() {
  if (store_) return true;
  warn("analytics: upload is off: there is no event store to upload from");
  return false;
}

void LocalClient::warn(const std::string& line) {
  // Without a console, warnings are dropped.
  if (options_.console) options_.console->warning(line);
}

}  // namespace sdk::analytics::sandbox

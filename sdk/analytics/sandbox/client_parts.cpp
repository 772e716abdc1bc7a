#include "sdk/analytics/sandbox/client_parts.h"

#include <algorithm>
#include <chrono>
#include <random>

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
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char* hex = "0123456789abcdef";
  std::string id(32, '0');
  for (size_t i = 0; i < id.size(); i += 16) {
    uint64_t v = gen();
    for (size_t j = 0; j < 16; ++j) id[i + j] = hex[(v >> (4 * j)) & 15];
  }
  return id;
}

std::string shownName(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, kMaxNameShown)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (name.size() > kMaxNameShown) out += "...";
  return out;
}

int64_t eventTimeMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool isEventName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void LocalClient::openStore() {
  if (options_.storePath.empty()) return;
  try {
    store_ = EventStore::open(options_.storePath, options_.console);
    // The store said once that it cannot be written; the lost batches add no line of their own.
    storeFailing_ = !store_->store().writable();
  } catch (const engine::StoreError& e) {
    storeFailing_ = true;
    warn(std::string("analytics: events of this run are not kept: ") + e.what());
  }
}

bool LocalClient::enqueue(std::string_view name, std::optional<AdRevenue> revenue, int64_t timeMs) {
  if (!collection_.load(std::memory_order_relaxed)) {
    // Held until collection is switched on, as a device keeps what the app logs before its
    // analytics start; beyond the cap, and when collection never comes on, they are gone.
    if (held_.size() < options_.heldBeforeCollection)
      held_.push_back(Queued{runId_, std::string(name), nextSeq_++, timeMs, std::move(revenue)});
    else
      ++stats_.droppedCollection;
    return false;
  }
  ++stats_.logged;
  lastQueuedSeq_ = nextSeq_;
  queue_.push_back(Queued{runId_, std::string(name), nextSeq_++, timeMs, std::move(revenue)});
  return queue_.size() == 1;
}

RowOrigin LocalClient::originOf(const std::string& installId) const { return RowOrigin{installId, options_.appVersion, options_.platform}; }

int64_t LocalClient::nowMs() const { return eventTimeMs() + options_.clockOffset.count(); }

void LocalClient::openInstall() {
  if (store_) {
    installId_ = store_->installId();
    if (installId_.empty()) {
      installId_ = newRunId();
      if (!store_->setInstallId(installId_)) warn("analytics: cannot keep the install id in " + options_.storePath + " (" + store_->error() + ")");
    }
    if (!store_->addRun(runId_, originOf(installId_)))
      warn("analytics: cannot record this run in " + options_.storePath + " (" + store_->error() + ")");
  } else {
    installId_ = newRunId();
  }
}

bool LocalClient::appendBatch(std::vector<Queued>& batch, std::string& error) {
  if (!store_) return false;
  std::vector<StoredEvent> rows;
  std::vector<StoredRevenue> revenue;
  rows.reserve(batch.size());
  for (Queued& q : batch) {
    if (q.revenue)
      revenue.push_back(StoredRevenue{std::move(q.runId), q.seq, std::move(q.revenue->format), q.revenue->valueMicros,
                                      std::move(q.revenue->currency), q.revenue->level, q.timeMs, {}});
    else
      rows.push_back(StoredEvent{std::move(q.runId), q.seq, std::move(q.name), q.timeMs, {}});
  }
  if (store_->append(rows, revenue)) return true;
  error = store_->error();
  return false;
}

// A revenue row with a format or currency that is not a short plain word is refused, like a bad
// event name: it would be a tampered or broken network's, and the studio's sums must not take it.
bool isRevenueRow(const AdRevenue& r) {
  auto word = [](const std::string& s, size_t max) {
    return !s.empty() && s.size() <= max && std::all_of(s.begin(), s.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
  };
  return word(r.format, 32) && word(r.currency, 8) && r.valueMicros >= 0 && r.level >= -1;
}

std::string droppedRevenueLine(const AdRevenue& r) {
  return "analytics: dropped an ad revenue row: format '" + shownName(r.format) + "', currency '" + shownName(r.currency) + "', value " +
         std::to_string(r.valueMicros) + ", level " + std::to_string(r.level);
}

void LocalClient::warn(const std::string& line) {
  if (options_.console) options_.console->warning(line);
}

}  // namespace sdk::analytics::sandbox

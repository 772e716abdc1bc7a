// The analytics client in a browser build, which has no OS threads: the class is the desktop's
// (local_client.h), no thread is started. Batches are committed from the browser's timers (at most
// `batchWindow` after the first event of a batch, on the next turn after flush(), and at
// destruction); dependency checks complete from a timer after `checkDelay`, never inside the
// call. There is no upload from a page: an endpoint given is refused with one warning line.
#include <emscripten/eventloop.h>

#include <set>
#include <stdexcept>

#include "engine/console.h"
#include "sdk/analytics/sandbox/client_parts.h"
#include "sdk/analytics/sandbox/local_client.h"

namespace sdk::analytics::sandbox {

namespace {

// Clients alive now: a timer that fires after its client is gone finds it missing and does nothing.
std::set<LocalClient*>& live() {
  static std::set<LocalClient*> clients;
  return clients;
}

struct CheckDue {
  std::shared_ptr<PendingCheck> check;
  DependencyStatus status;
};

void onCheckDue(void* user) {
  std::unique_ptr<CheckDue> due(static_cast<CheckDue*>(user));
  // Nothing of the client is touched: the continuation may destroy it.
  due->check->complete(due->status);
}

}  // namespace

// The browser's timer for a batch: commits what is queued now.
static void onBatchDue(void* user) {
  auto* client = static_cast<LocalClient*>(user);
  if (live().count(client)) client->flushAndWait(std::chrono::milliseconds(0));
}

LocalClient::LocalClient(ClientOptions options)
    : options_(std::move(options)),
      runId_(newRunId()),
      scriptedStatus_(options_.dependencyStatus),
      scriptedFailToStart_(options_.checkFailsToStart) {
  openStore();
  openInstall();
  if (!options_.uploadEndpoint.empty()) warn("analytics: upload is off: a page does not upload events");
  live().insert(this);
}

LocalClient::~LocalClient() {
  live().erase(this);
  flushAndWait(std::chrono::milliseconds(0));
}

std::shared_ptr<PendingCheck> LocalClient::checkAndFixDependencies() {
  if (scriptedFailToStart_) throw std::runtime_error("the analytics dependency check could not be started");
  ++stats_.checksStarted;
  auto check = std::make_shared<PendingCheck>();
  emscripten_set_timeout(onCheckDue, static_cast<double>(options_.checkDelay.count()), new CheckDue{check, scriptedStatus_});
  return check;
}

const App& LocalClient::defaultApp() {
  ++stats_.defaultAppCalls;
  if (!app_) app_ = App{"[DEFAULT]"};
  return *app_;
}

void LocalClient::setAnalyticsCollectionEnabled(bool on) {
  collection_.store(on, std::memory_order_relaxed);
  ++stats_.collectionSwitches;
  if (!on) {
    stats_.droppedCollection += static_cast<int64_t>(held_.size());
    held_.clear();
    return;
  }
  if (held_.empty()) return;
  lastQueuedSeq_ = held_.back().seq;
  bool wasEmpty = queue_.empty();
  queue_.insert(queue_.end(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
  stats_.logged += static_cast<int64_t>(held_.size());
  held_.clear();
  if (wasEmpty) emscripten_set_timeout(onBatchDue, static_cast<double>(options_.batchWindow.count()), this);
}

void LocalClient::logEvent(std::string_view name) {
  if (!isEventName(name)) {
    ++stats_.droppedName;
    warn("analytics: dropped the event '" + shownName(name) + "': a name is 1 to 40 letters, digits or underscores");
    return;
  }
  if (enqueue(name, std::nullopt, nowMs())) emscripten_set_timeout(onBatchDue, static_cast<double>(options_.batchWindow.count()), this);
}

void LocalClient::logAdRevenue(const AdRevenue& revenue) {
  if (!isRevenueRow(revenue)) {
    warn(droppedRevenueLine(revenue));
    return;
  }
  if (enqueue({}, revenue, nowMs())) emscripten_set_timeout(onBatchDue, static_cast<double>(options_.batchWindow.count()), this);
}

void LocalClient::resetInstallId() {
  installId_ = newRunId();
  runId_ = newRunId();
  if (store_ && !(store_->setInstallId(installId_) && store_->addRun(runId_, originOf(installId_))))
    warn("analytics: cannot keep the new install id in " + options_.storePath + " (" + store_->error() + ")");
}

std::string LocalClient::runId() const { return runId_; }

std::string LocalClient::installId() const { return installId_; }

void LocalClient::flush() {
  if (queue_.empty() || flushRequested_) return;
  flushRequested_ = true;
  emscripten_set_timeout(onBatchDue, 0, this);
}

bool LocalClient::flushAndWait(std::chrono::milliseconds) {
  // Nothing to wait for on the page's only thread: the queue is committed here and now.
  flushRequested_ = false;
  if (queue_.empty()) return true;
  std::vector<Queued> batch;
  batch.swap(queue_);
  commit(batch);
  return true;
}

bool LocalClient::waitUploaded(std::chrono::milliseconds) { return !store_ || store_->countPendingUpload() == 0; }

void LocalClient::setDependencyStatus(DependencyStatus s) { scriptedStatus_ = s; }

void LocalClient::setCheckFailsToStart(bool on) { scriptedFailToStart_ = on; }

ClientStats LocalClient::stats() const { return stats_; }

bool LocalClient::storeOpen() const { return store_ != nullptr; }

void LocalClient::commit(std::vector<Queued>& batch) {
  int64_t last = batch.back().seq;
  bool ok = false;
  std::string error;
  ok = appendBatch(batch, error);
  if (ok) {
    stats_.committed += static_cast<int64_t>(batch.size());
    storeFailing_ = false;
  } else {
    stats_.lost += static_cast<int64_t>(batch.size());
    if (!storeFailing_)
      warn("analytics: lost " + std::to_string(batch.size()) + " events: cannot write " + options_.storePath + " (" + error + ")");
    storeFailing_ = true;
  }
  doneSeq_ = last;
  if (ok && options_.onCommitted) options_.onCommitted(last);
}

}  // namespace sdk::analytics::sandbox

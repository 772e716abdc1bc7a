// The analytics client in a browser build, which has no OS threads: the class is the desktop's
// (local_client.h), no thread is started. Batches are committed from the browser's timers (at most
// `batchWindow` after the first event of a batch, on the next turn after flush(), and at
// destruction); dependency checks complete from a timer after `checkDelay`, never inside the
// call. The page uploads to its own server (same origin; scripts/web_serve.py forwards to
// ClickHouse): the endpoint is the server's "/analytics/" path, one table's rows per POST to
// "<endpoint>events" or "<endpoint><studio table>", one post at a time, with the desktop's backoff.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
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

// POSTs `size` bytes at `body` to `url` with the browser's fetch; the answer's status (0 when none
// arrived) goes to vexlot_analytics_upload_done with `user`.
EM_JS(void, pagePost, (const char* url, const char* body, int size, void* user), {
  var done = function(status) { Module['_vexlot_analytics_upload_done'](user, status); };
  fetch(UTF8ToString(url), {method: 'POST', body: HEAPU8.slice(body, body + size), credentials: 'same-origin', cache: 'no-store',
                            headers: {'Content-Type': 'application/x-ndjson'}})
      .then(function(r) { done(r.status); }, function() { done(0); });
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vexlot_analytics_upload_done(void* user, int status) {
  auto* client = static_cast<LocalClient*>(user);
  if (live().count(client)) client->uploadAnswered(status);
}

static void onUploadDue(void* user) {
  auto* client = static_cast<LocalClient*>(user);
  if (live().count(client)) client->uploadStep();
}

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
  live().insert(this);
  if (mayUpload() && storeToUploadFrom()) {
    pageUpload_ = true;
    backoff_ = options_.backoffFirst;
    uploadScheduled_ = true;
    emscripten_set_timeout(onUploadDue, 0, this);
  }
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
  queued_ += static_cast<int64_t>(held_.size());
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
  if (enqueue(name, nowMs())) emscripten_set_timeout(onBatchDue, static_cast<double>(options_.batchWindow.count()), this);
}

void LocalClient::record(StudioRow row) {
  if (!isStudioRow(row)) {
    ++stats_.droppedName;
    warn(droppedRowWarning(row));
    return;
  }
  if (enqueueRow(row, nowMs())) emscripten_set_timeout(onBatchDue, static_cast<double>(options_.batchWindow.count()), this);
}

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

// A page uploads nothing: what is pending is committed, and that is all there is to deliver.
bool LocalClient::deliverPending(std::chrono::milliseconds limit, const std::function<bool()>&) {
  flushAndWait(limit);
  return !store_ || store_->countPendingUpload() == 0;
}

void LocalClient::setDependencyStatus(DependencyStatus s) { scriptedStatus_ = s; }

void LocalClient::setCheckFailsToStart(bool on) { scriptedFailToStart_ = on; }

ClientStats LocalClient::stats() const { return stats_; }

bool LocalClient::storeOpen() const { return store_ != nullptr; }

void LocalClient::commit(std::vector<Queued>& batch) {
  bool ok = false;
  std::string error;
  if (store_) ok = writeBatch(batch, error);
  if (noteBatch(batch, ok))
    warn("analytics: lost " + std::to_string(batch.size()) + " events: cannot write " + options_.storePath + " (" + error + ")");
  if (ok && options_.onCommitted) options_.onCommitted(doneSeq_);
  if (ok && pageUpload_ && !uploadInFlight_ && !uploadScheduled_) {
    uploadScheduled_ = true;
    emscripten_set_timeout(onUploadDue, 0, this);
  }
}

void LocalClient::resetInstallId() {
  installId_ = newRunId();
  runId_ = newRunId();
  if (store_ && !(store_->setInstallId(installId_) && store_->addRun(runId_, originOf(installId_))))
    warn("analytics: cannot keep the new install id in " + options_.storePath + " (" + store_->error() + ")");
}

std::string LocalClient::runId() const { return runId_; }

std::string LocalClient::installId() const { return installId_; }

void LocalClient::uploadStep() {
  uploadScheduled_ = false;
  if (!pageUpload_ || uploadInFlight_) return;
  sent_ = nextUpload();
  if (sent_->empty()) return;
  if (sent_->body.empty()) {
    uploadAnswered(204);  // every row of it damaged: nothing to send, only to mark
    return;
  }
  uploadInFlight_ = true;
  pagePost(sent_->url.c_str(), sent_->body.data(), static_cast<int>(sent_->body.size()), this);
}

void LocalClient::uploadAnswered(long status) {
  uploadInFlight_ = false;
  if (!sent_) return;
  const std::string where = endpointForLog(options_.uploadEndpoint);
  bool ok = status >= 200 && status < 300;
  std::string error = status == 0 ? "no answer" : "HTTP " + std::to_string(status);
  if (ok && !(sent_->events.empty() ? store_->markUploaded(sent_->rows) : store_->markUploaded(sent_->events))) {
    // Sent but not marked: it goes again after a pause, and the server keeps it once.
    ok = false;
    error = "sent, but the store cannot record it: " + store_->error();
  }
  if (ok) {
    stats_.uploaded += static_cast<int64_t>(sent_->size() - sent_->skipped);
    stats_.skippedRows += static_cast<int64_t>(sent_->skipped);
    if (uploadFailing_) warn("analytics: upload to " + where + " works again");
    uploadFailing_ = false;
    backoff_ = options_.backoffFirst;
    sent_.reset();
    uploadScheduled_ = true;
    emscripten_set_timeout(onUploadDue, 0, this);
    return;
  }
  sent_.reset();
  ++stats_.uploadFailures;
  if (!uploadFailing_)
    warn("analytics: upload to " + where + " failed (" + error + "); retrying with growing pauses of up to " +
         std::to_string(options_.backoffCap.count()) + " ms");
  uploadFailing_ = true;
  if (options_.onRetryPause) options_.onRetryPause(backoff_);
  uploadScheduled_ = true;
  emscripten_set_timeout(onUploadDue, static_cast<double>(backoff_.count()), this);
  backoff_ = std::min(backoff_ * 2, options_.backoffCap);
}

}  // namespace sdk::analytics::sandbox

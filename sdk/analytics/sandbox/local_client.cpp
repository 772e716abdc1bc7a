/*
 * Moves logged events from the game's threads to the store and on to the server, with a writer
 * thread and an uploader thread doing the slow work. The writer opens the store, announces it
 * through opened_, then takes the whole queue at a time and commits it; a successful commit wakes
 * the uploader, which posts pending rows and marks them. mutex_ guards the queue, counts, flags
 * and ids, storeMutex_ the store. Neither a batch write nor a post holds mutex_, so a slow disk or
 * network does not hold up logging. The destructor sets stop_, wakes everyone and joins the
 * threads.
 */
#include "sdk/analytics/sandbox/local_client.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/console.h"
#include "sdk/analytics/sandbox/client_parts.h"

namespace sdk::analytics::sandbox {

namespace {

// How long an idle uploader sleeps before it looks at the store again without being woken.
constexpr auto kIdlePoll = std::chrono::seconds(5);

}  // namespace

LocalClient::LocalClient(ClientOptions options)
    : options_(std::move(options)),
      runId_(newRunId()),
      scriptedStatus_(options_.dependencyStatus),
      scriptedFailToStart_(options_.checkFailsToStart) {
  const bool upload = mayUpload();
  if (upload) {
    insertUrl_ = insertUrl(options_.uploadEndpoint);
    if (!options_.transport) options_.transport = curlTransport(options_.curl);
  }
  // The threads start last: the uploader reads insertUrl_ and the transport without a lock, so
  // both must be set by now.
  writer_ = std::thread([this] { writerLoop(); });
  if (upload) uploader_ = std::thread([this] { uploadLoop(); });
}

// opened_ is set even when the open failed, so this returns in that case too; callers must still
// check store_.
void LocalClient::waitOpened(std::unique_lock<std::mutex>& lock) const { openedCv_.wait(lock, [&] { return opened_; }); }

LocalClient::~LocalClient() {
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_ so that a thread which has just tested its condition, but is not yet
    // asleep, cannot miss the wake-up.
    stop_ = true;
  }
  // Atomic because the transport gets it while no lock is held.
  cancelUpload_.store(true);
  queueCv_.notify_all();
  uploadCv_.notify_all();
  stopCv_.notify_all();
  if (uploader_.joinable()) uploader_.join();
  if (writer_.joinable()) writer_.join();
  std::vector<std::thread> checks;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but joined outside it: a waiting check needs mutex_ to finish, so
    // joining while holding it would deadlock.
    checks.swap(checks_);
  }
  // A continuation may drop the last reference to the client on a check's own thread.
  for (auto& t : checks) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

std::shared_ptr<PendingCheck> LocalClient::checkAndFixDependencies() {
  std::lock_guard lock(mutex_);
  if (scriptedFailToStart_) throw std::runtime_error("the analytics dependency check could not be started");
  ++stats_.checksStarted;
  auto check = std::make_shared<PendingCheck>();
  // Copied now, so setDependencyStatus() affects only checks started later.
  DependencyStatus status = scriptedStatus_;
  auto delay = options_.checkDelay;
  checks_.emplace_back([this, check, status, delay] {
    {
      std::unique_lock wait(mutex_);
      // Destruction ends the delay early, and the check still completes with its status.
      stopCv_.wait_for(wait, delay, [&] { return stop_; });
    }
    // Nothing of the client is touched after this: the continuation may destroy it.
    check->complete(status);
  });
  return check;
}

const App& LocalClient::defaultApp() {
  std::lock_guard lock(mutex_);
  ++stats_.defaultAppCalls;
  // Made at the first call and never replaced, so the returned reference holds as long as the
  // client.
  if (!app_) app_ = App{"[DEFAULT]"};
  return *app_;
}

void LocalClient::setAnalyticsCollectionEnabled(bool on) {
  std::lock_guard lock(mutex_);
  collection_.store(on, std::memory_order_relaxed);
  ++stats_.collectionSwitches;
  if (!on) {
    stats_.droppedCollection += static_cast<int64_t>(held_.size());
    held_.clear();
    return;
  }
  if (held_.empty()) return;
  // Held events count as queued only from here on, so a flush before this does not wait for them.
  // With one studio row queued and three events held, queued_ goes from 1 to 4.
  queued_ += static_cast<int64_t>(held_.size());
  queue_.insert(queue_.end(), std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()));
  stats_.logged += static_cast<int64_t>(held_.size());
  held_.clear();
  queueCv_.notify_one();
}

void LocalClient::logEvent(std::string_view name) {
  if (!isEventName(name)) {
    {
      std::lock_guard lock(mutex_);
      ++stats_.droppedName;
    }
    warn("analytics: dropped the event '" + shownName(name) + "': a name is 1 to 40 letters, digits or underscores");
    return;
  }
  // Taken before the lock, so waiting for it does not shift the event's time.
  const int64_t t = nowMs();
  std::lock_guard lock(mutex_);
  // Only the first event of a batch wakes the writer; later ones join while it waits out the batch
  // window.
  if (enqueue(name, t)) queueCv_.notify_one();
}

void LocalClient::record(StudioRow row) {
  if (!isStudioRow(row)) {
    {
      std::lock_guard lock(mutex_);
      ++stats_.droppedName;
    }
    warn(droppedRowWarning(row));
    return;
  }
  const int64_t t = nowMs();
  std::lock_guard lock(mutex_);
  if (enqueueRow(row, t)) queueCv_.notify_one();
}

void LocalClient::resetInstallId() {
  {
    std::unique_lock lock(mutex_);
    // Without this wait, the writer's own reading of the install id at the start could replace the
    // new one.
    waitOpened(lock);
  }
  const std::string install = newRunId();
  const std::string run = newRunId();
  {
    std::lock_guard lock(storeMutex_);
    // When the store refuses, the new ids still apply in memory for the rest of this run.
    if (store_ && !(store_->setInstallId(install) && store_->addRun(run, originOf(install))))
      warn("analytics: cannot keep the new install id in " + options_.storePath + " (" + store_->error() + ")");
  }
  std::lock_guard lock(mutex_);
  // Changed only after the store has the new run's origin, so no row can be logged under a run not
  // yet recorded there.
  installId_ = install;
  runId_ = run;
}

std::string LocalClient::runId() const {
  std::lock_guard lock(mutex_);
  return runId_;
}

std::string LocalClient::installId() const {
  std::unique_lock lock(mutex_);
  waitOpened(lock);
  return installId_;
}

void LocalClient::flush() {
  {
    std::lock_guard lock(mutex_);
    // A request left standing on an empty queue would make the next batch skip its window.
    if (queue_.empty()) return;
    flushRequested_ = true;
  }
  queueCv_.notify_one();
}

bool LocalClient::flushAndWait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Fixes what to wait for: with 7 queued and 4 done it waits for 7, and events logged meanwhile
  // do not prolong it. Lost batches count as done too.
  int64_t target = queued_;
  flushRequested_ = true;
  queueCv_.notify_one();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  return openedCv_.wait_until(lock, deadline, [&] { return opened_; }) &&
         committedCv_.wait_until(lock, deadline, [&] { return done_ >= target; });
}

bool LocalClient::waitUploaded(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    waitOpened(lock);
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(storeMutex_);
      // Without a store nothing can be pending, so the wait ends at once.
      if (!store_ || store_->countPendingUpload() == 0) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool LocalClient::deliverPending(std::chrono::milliseconds limit, const std::function<bool()>& giveUp) {
  // Set before the flush, so the commit uses up part of the limit: of 2000 ms, a flush of 300
  // leaves 1700 for the upload.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (!flushAndWait(limit)) return false;
  // Also ensures that store_ is not null in the loop below.
  if (!uploading() || !storeOpen()) return false;
  {
    std::lock_guard lock(mutex_);
    uploadNow_ = true;
  }
  uploadCv_.notify_all();
  for (;;) {
    {
      std::lock_guard lock(storeMutex_);
      if (store_->countPendingUpload() == 0) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void LocalClient::setDependencyStatus(DependencyStatus s) {
  std::lock_guard lock(mutex_);
  scriptedStatus_ = s;
}

void LocalClient::setCheckFailsToStart(bool on) {
  std::lock_guard lock(mutex_);
  scriptedFailToStart_ = on;
}

ClientStats LocalClient::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

bool LocalClient::storeOpen() const {
  {
    std::unique_lock lock(mutex_);
    waitOpened(lock);
  }
  std::lock_guard lock(storeMutex_);
  return store_ != nullptr;
}

void LocalClient::writerLoop() {
  {
    std::lock_guard store(storeMutex_);
    openStore();
    openInstall();
  }
  std::unique_lock lock(mutex_);
  // Set only after the install id is settled, since waiters read it as soon as they wake.
  opened_ = true;
  openedCv_.notify_all();
  for (;;) {
    queueCv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    // Stopping with events still queued goes round once more, so destruction commits them before
    // the thread ends.
    if (queue_.empty()) break;  // stopping, nothing left
    // Lets more events join the batch; a flush or a stop cuts the wait short.
    if (!stop_ && !flushRequested_)
      queueCv_.wait_for(lock, options_.batchWindow, [&] { return stop_ || flushRequested_; });
    flushRequested_ = false;
    std::vector<Queued> batch;
    // Swapping empties the queue in one step, so logging goes on while this batch is written.
    batch.swap(queue_);
    lock.unlock();
    commit(batch);
    lock.lock();
    committedCv_.notify_all();
  }
}

void LocalClient::commit(std::vector<Queued>& batch) {
  bool ok = false;
  std::string error;
  {
    std::lock_guard lock(storeMutex_);
    if (store_) ok = writeBatch(batch, error);
  }
  bool warnNow;
  int64_t last;
  {
    std::lock_guard lock(mutex_);
    // Noted whether written or not; otherwise flushAndWait() would hang on a lost batch until its
    // timeout.
    warnNow = noteBatch(batch, ok);
    last = doneSeq_;
    newCommits_ = newCommits_ || ok;
  }
  if (warnNow) warn("analytics: lost " + std::to_string(batch.size()) + " events: cannot write " + options_.storePath + " (" + error + ")");
  if (ok) {
    uploadCv_.notify_one();
    // Called with no lock held, so the callback may use the client.
    if (options_.onCommitted) options_.onCommitted(last);
  }
}

void LocalClient::uploadLoop() {
  auto backoff = options_.backoffFirst;
  // What is failing now (the events, or a studio table): each says once that it fails and once
  // that it works again, however the batches of the others fare in between.
  std::set<std::string> failing;
  const std::string where = endpointForLog(options_.uploadEndpoint);
  {
    std::unique_lock lock(mutex_);
    openedCv_.wait(lock, [&] { return opened_ || stop_; });
    // Reached with the store unopened only when the client is stopping.
    if (!opened_) return;
  }
  if (!storeToUploadFrom()) return;
  for (;;) {
    Upload batch = nextUpload();
    if (batch.empty()) {
      std::unique_lock lock(mutex_);
      // A commit made since nextUpload() looked has set newCommits_, so the wait returns at once
      // and does not miss it.
      uploadCv_.wait_for(lock, kIdlePoll, [&] { return stop_ || newCommits_ || uploadNow_; });
      newCommits_ = false;
      uploadNow_ = false;
      if (stop_) return;
      continue;
    }
    // Empty for events; it serves both as the key in `failing` and as part of the warnings.
    const std::string what = batch.events.empty() ? "of the studio table '" + shownName(batch.rows.front().table) + "' " : "";
    PostResult r;
    if (batch.body.empty())
      r.status = 204;  // every row of it damaged: nothing to send, only to mark
    else
      r = options_.transport(batch.url, batch.body, cancelUpload_);
    if (r.ok()) {
      bool marked;
      {
        std::lock_guard lock(storeMutex_);
        marked = batch.events.empty() ? store_->markUploaded(batch.rows) : store_->markUploaded(batch.events);
        if (!marked) r.error = "sent, but the store cannot record it: " + store_->error();
      }
      // Sent but not marked: it goes again after a pause, and the server keeps it once.
      if (!marked) r.status = 0;
    }
    // Asked again because a batch that could not be marked now has status 0 and takes the failure
    // path.
    if (r.ok()) {
      std::lock_guard lock(mutex_);
      // A batch of 10 rows with 2 damaged adds 8 to uploaded and 2 to skippedRows.
      stats_.uploaded += static_cast<int64_t>(batch.size() - batch.skipped);
      stats_.skippedRows += static_cast<int64_t>(batch.skipped);
      if (batch.skipped > 0)
        warn("analytics: " + std::to_string(batch.skipped) + " damaged rows of the store's studio table '" + shownName(batch.rows.front().table) +
             "' are not uploaded");
      if (failing.erase(what) > 0) warn("analytics: upload " + what + "to " + where + " works again");
      backoff = options_.backoffFirst;
      if (stop_) return;
      // The next batch follows without a pause, so a backlog drains at full speed.
      continue;
    }
    std::unique_lock lock(mutex_);
    // A post abandoned by the shutdown is not counted as a failure.
    if (stop_) return;
    ++stats_.uploadFailures;
    if (failing.insert(what).second)
      warn("analytics: upload " + what + "to " + where + " failed (" + r.error + "); retrying with growing pauses of up to " +
           std::to_string(options_.backoffCap.count()) + " ms");
    if (options_.onRetryPause) options_.onRetryPause(backoff);
    uploadCv_.wait_for(lock, backoff, [&] { return stop_ || uploadNow_; });
    if (stop_) return;
    if (uploadNow_) {
      uploadNow_ = false;  // one attempt now; the pauses go on from where they were
      continue;
    }
    // With the default options the pauses are 1000, 2000, 4000 and so on to 32000 ms, then 60000
    // and not 64000.
    backoff = std::min(backoff * 2, options_.backoffCap);
  }
}

}  // namespace sdk::analytics::sandbox

// The consent sandbox's worker in a browser build, which has no OS threads: posted work runs from
// the browser's timers, in order of due time, on the page's only thread, always after the post()
// that queued it has returned. The class is the desktop's (callback_worker.h); no thread is
// started.
#include <emscripten/eventloop.h>

#include <set>

#include "sdk/consent/sandbox/callback_worker.h"

namespace sdk::consent::sandbox {

namespace {

// Workers alive now: a timer that fires after its worker is gone finds it missing and does nothing.
std::set<WorkerThread*>& live() {
  static std::set<WorkerThread*> workers;
  return workers;
}

void onTimer(void* user) {
  auto* worker = static_cast<WorkerThread*>(user);
  if (live().count(worker)) worker->waitIdle();
}

}  // namespace

WorkerThread::WorkerThread() { live().insert(this); }

WorkerThread::~WorkerThread() {
  live().erase(this);
  stop_ = true;
  queue_.clear();
}

void WorkerThread::post(std::function<void()> work, std::chrono::milliseconds delay) {
  // multimap keeps equal keys in insertion order, so same-time work runs in the order posted.
  queue_.emplace(Clock::now() + delay, std::move(work));
  emscripten_set_timeout(onTimer, static_cast<double>(delay.count()), this);
}

void WorkerThread::waitIdle() {
  // Nothing can block here: this runs what is due now (the timers call it), and the timer of the
  // earliest work still waiting runs the rest.
  if (running_) return;  // called from inside running work: the loop below goes on with it
  while (!stop_ && !queue_.empty() && queue_.begin()->first <= Clock::now()) {
    std::function<void()> work = std::move(queue_.begin()->second);
    queue_.erase(queue_.begin());
    running_ = true;
    work();
    running_ = false;
  }
  // A timer that came a little early: one more for the earliest work still waiting.
  if (!stop_ && !queue_.empty()) {
    auto wait = std::chrono::duration<double, std::milli>(queue_.begin()->first - Clock::now()).count();
    emscripten_set_timeout(onTimer, wait > 0 ? wait : 0, this);
  }
}

void WorkerThread::run() {}

}  // namespace sdk::consent::sandbox

#pragma once
// A test double of the analytics SDK: dependency checks complete on a thread of their own with a
// scripted status; every logged event name is recorded, in order.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sdk/analytics/analytics.h"
#include "sdk/analytics/studio.h"

namespace analyticstest {

class RecordingSdk : public sdk::analytics::Analytics {
 public:
  sdk::analytics::DependencyStatus status = sdk::analytics::DependencyStatus::Available;
  bool checkThrows = false;
  /// Starting a check throws something that is not a std::exception (an SDK's own error type).
  bool checkThrowsOther = false;
  bool logThrows = false;

  ~RecordingSdk() override {
    release();
    for (auto& t : threads_) t.join();
  }

  std::shared_ptr<sdk::analytics::PendingCheck> checkAndFixDependencies() override {
    struct SdkFault {
      int code;
    };
    if (checkThrows) throw std::runtime_error("no analytics on this device");
    if (checkThrowsOther) throw SdkFault{7};
    ++checks;
    auto check = std::make_shared<sdk::analytics::PendingCheck>();
    checks_.push_back(check);
    auto s = status;
    threads_.emplace_back([this, check, s] {
      {
        std::unique_lock lock(holdMutex_);
        holdCv_.wait(lock, [&] { return !held_; });
      }
      check->complete(s);  // runs the continuation
      ++finished_;
    });
    return check;
  }
  const sdk::analytics::App& defaultApp() override {
    ++defaultApps;
    return app_;
  }
  void setAnalyticsCollectionEnabled(bool on) override {
    if (on) ++collectionOn;
  }
  void logEvent(std::string_view name) override {
    if (logThrows) throw std::runtime_error("the SDK refused the event");
    std::lock_guard lock(mutex_);
    events_.emplace_back(name);
  }

  /// While held, checks started do not complete; release() lets them.
  void hold() {
    std::lock_guard lock(holdMutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(holdMutex_);
      held_ = false;
    }
    holdCv_.notify_all();
  }

  /// Waits (real time, at most a few seconds) until every check started so far has completed and
  /// its continuation has returned.
  bool checksCompleted() const {
    for (int i = 0; i < 2000; ++i) {
      if (finished_.load() == static_cast<int>(checks_.size())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::atomic<int> checks{0};
  std::atomic<int> defaultApps{0};
  std::atomic<int> collectionOn{0};

 private:
  std::atomic<int> finished_{0};  // checks whose continuation has returned
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread> threads_;  // main thread only (checks are started there)
  std::vector<std::shared_ptr<sdk::analytics::PendingCheck>> checks_;
  std::mutex holdMutex_;
  std::condition_variable holdCv_;
  bool held_ = false;
  const sdk::analytics::App app_{"[DEFAULT]"};
};

/// A test double of the studio's channel: every row recorded, in order.
class RecordingStudio : public sdk::analytics::StudioChannel {
 public:
  void record(sdk::analytics::StudioRow row) override {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  /// The rows of `table`, each as its fields.
  std::vector<std::vector<std::pair<std::string, sdk::analytics::StudioValue>>> rows(const std::string& table) const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::pair<std::string, sdk::analytics::StudioValue>>> out;
    for (const auto& r : rows_)
      if (r.table == table) out.push_back(r.fields);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<sdk::analytics::StudioRow> rows_;
};

/// Installs an SDK (or with the studio's install function, a studio channel) for the test's
/// lifetime and puts the previous one back.
template <class T, class Slot = sdk::analytics::Analytics, auto installFn = &sdk::analytics::install>
class Installed {
 public:
  explicit Installed(std::shared_ptr<T> sdk) : sdk_(std::move(sdk)), previous_(installFn(sdk_)) {}
  ~Installed() { installFn(previous_); }
  T& operator*() const { return *sdk_; }
  T* operator->() const { return sdk_.get(); }

 private:
  std::shared_ptr<T> sdk_;
  std::shared_ptr<Slot> previous_;
};

template <class T>
using InstalledStudio = Installed<T, sdk::analytics::StudioChannel, &sdk::analytics::installStudio>;

}  // namespace analyticstest

/*
 * Holds the process's one SDK object and delivers the result of a dependency check. install() and
 * current() share one slot, and with nothing installed current() answers with a built-in object
 * that reports UnavailableMissing. In PendingCheck, then() and complete() may come in either
 * order; the later of the two runs the continuation, outside the lock. Status names go both ways
 * through one table.
 */
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/installed_slot.h"

#include <array>
#include <charconv>

namespace sdk::analytics {

namespace {

// The index is the enum's value, so the order must follow DependencyStatus from 0 to 7; both
// toString and parseDependencyStatus rely on it.
constexpr std::array<const char*, 8> kStatusNames = {
    "Available",           "UnavailableDisabled",       "UnavailableInvalid", "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdateRequired", "UnavailableUpdating", "UnavailableOther",
};

// The SDK of a device that has none: nothing can run, nothing is kept.
class MissingSdk final : public Analytics {
 public:
  // The check is already complete when it is returned, so then() on it runs its continuation at
  // once on the caller's thread.
  std::shared_ptr<PendingCheck> checkAndFixDependencies() override {
    auto check = std::make_shared<PendingCheck>();
    check->complete(DependencyStatus::UnavailableMissing);
    return check;
  }
  const App& defaultApp() override { return app_; }
  void setAnalyticsCollectionEnabled(bool) override {}
  void logEvent(std::string_view) override {}

 private:
  const App app_{"[DEFAULT]"};
};

// Built on first use, so the slot exists even when another file's static initialiser installs an
// SDK.
InstalledSlot<Analytics>& slot() {
  static InstalledSlot<Analytics> s;
  return s;
}

}  // namespace

std::string toString(DependencyStatus status) {
  auto v = static_cast<int32_t>(status);
  if (v >= 0 && static_cast<size_t>(v) < kStatusNames.size()) return kStatusNames[static_cast<size_t>(v)];
  return "DependencyStatus(" + std::to_string(v) + ")";
}

std::optional<DependencyStatus> parseDependencyStatus(std::string_view text) {
  for (size_t i = 0; i < kStatusNames.size(); ++i)
    if (text == kStatusNames[i]) return static_cast<DependencyStatus>(i);
  int value = -1;
  // The whole text has to be the number: "3" gives UnavailableMissing, "3x" stops short of the
  // end, and "-1" parses but fails the range check.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc() && end == text.data() + text.size() && value >= 0 && static_cast<size_t>(value) < kStatusNames.size())
    return static_cast<DependencyStatus>(value);
  return std::nullopt;
}

void PendingCheck::then(Continuation fn) {
  std::unique_lock lock(mutex_);
  if (!status_) {
    continuation_ = std::move(fn);
    return;
  }
  DependencyStatus s = *status_;
  // The continuation may call back into this check, and the mutex is not recursive, so holding it
  // here would deadlock.
  lock.unlock();
  if (fn) fn(s);
}

void PendingCheck::complete(DependencyStatus status) {
  Continuation fn;
  {
    std::lock_guard lock(mutex_);
    if (status_) return;
    status_ = status;
    fn = std::move(continuation_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    continuation_ = nullptr;
  }
  if (fn) fn(status);
}

bool PendingCheck::completed() const {
  std::lock_guard lock(mutex_);
  return status_.has_value();
}

std::optional<DependencyStatus> PendingCheck::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::shared_ptr<Analytics> install(std::shared_ptr<Analytics> sdk) { return slot().swap(std::move(sdk)); }

std::shared_ptr<Analytics> installed() {
  return slot().get();
}

std::shared_ptr<Analytics> current() {
  static const auto missing = std::make_shared<MissingSdk>();
  return slot().getOr(missing);
}

}  // namespace sdk::analytics

/*
 * Checks the names a studio row may use and holds the process-wide channel that rows go to, with a
 * fallback that discards them.
 */
#include "sdk/analytics/studio.h"
#include "sdk/analytics/installed_slot.h"

#include <algorithm>

namespace sdk::analytics {

namespace {

constexpr size_t kMaxStudioName = 40;

class DroppingChannel final : public StudioChannel {
 public:
  void record(StudioRow) override {}
};

InstalledSlot<StudioChannel>& slot() {
  static InstalledSlot<StudioChannel> s;
  return s;
}

}  // namespace

bool isStudioName(std::string_view name) {
  // The empty test comes first, so name[0] is read only when there is a character.
  if (name.empty() || name.size() > kMaxStudioName || name[0] < 'a' || name[0] > 'z') return false;
  for (std::string_view filled : {"run_id", "seq", "time", "install_id", "app_version", "platform"})
    if (name == filled) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool isStudioRow(const StudioRow& row) {
  if (!isStudioName(row.table)) return false;
  for (size_t i = 0; i < row.fields.size(); ++i) {
    if (!isStudioName(row.fields[i].first)) return false;
    // Compares with earlier fields only, so each pair is checked once; a row without fields
    // passes.
    for (size_t j = 0; j < i; ++j)
      if (row.fields[j].first == row.fields[i].first) return false;
  }
  return true;
}

std::shared_ptr<StudioChannel> installStudio(std::shared_ptr<StudioChannel> channel) {
  return slot().swap(std::move(channel));
}

std::shared_ptr<StudioChannel> studio() {
  // Made once and shared, so calls with nothing installed get the same object and callers need no
  // null check.
  static const auto dropping = std::make_shared<DroppingChannel>();
  return slot().getOr(dropping);
}

}  // namespace sdk::analytics

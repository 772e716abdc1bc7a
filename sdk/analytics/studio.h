#pragma once
// The studio's own channel beside the analytics SDK: rows for the studio's tables, for what the
// SDK's named events do not carry (a hint shown in a level, ...). The analytics client keeps them
// in its store with the events and uploads them beside them, each row into the ClickHouse table
// its `table` names (sdk/analytics/clickhouse/events.sql), with the run id, a sequence number,
// the time and the install (its id, the game's version and platform) added.
//
//   sdk::analytics::studio()->record({"hints", {{"level", 3}}});
//
// Game code reaches the channel through studio(); app/ and tests install the implementation
// (the analytics client is one: sdk/analytics/sandbox/local_client.h). Rows do not wait for the
// SDK's collection switch. All calls are safe from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::analytics {

/// A field's value.
using StudioValue = std::variant<int64_t, std::string>;

/// One row of one of the studio's tables. The table's and the fields' names are studio names
/// (isStudioName); the fields are the table's columns other than the ones the channel fills in.
struct StudioRow {
  std::string table;
  std::vector<std::pair<std::string, StudioValue>> fields;
};

/// 1 to 40 of [a-z0-9_], starting with a letter, and none of the names the channel fills in
/// ("run_id", "seq", "time", "install_id", "app_version", "platform").
bool isStudioName(std::string_view name);
/// Whether the row's table and field names are studio names, no field twice.
bool isStudioRow(const StudioRow& row);

class StudioChannel {
 public:
  virtual ~StudioChannel() = default;
  /// Keeps the row for upload. A row that is not isStudioRow is dropped (the client warns).
  virtual void record(StudioRow row) = 0;
  /// Forgets the install id every row carries and makes a new one (the player withdrew consent):
  /// rows from now on cannot be joined to the rows before. The channel that drops rows has none.
  virtual void resetInstallId() {}
};

/// Installs the channel for the process (app/ and tests do this before the game runs); nullptr
/// uninstalls. Returns the one installed before.
std::shared_ptr<StudioChannel> installStudio(std::shared_ptr<StudioChannel> channel);
/// The installed channel, or, when none is, one that drops every row.
std::shared_ptr<StudioChannel> studio();

}  // namespace sdk::analytics

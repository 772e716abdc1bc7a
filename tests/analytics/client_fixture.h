#pragma once
// The local analytics client over a store in a fresh folder, and a way to read the store back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "sdk/analytics/sandbox/local_client.h"

namespace analyticstest {

struct Row {
  std::string runId;
  int64_t seq = 0;
  std::string name;
  bool uploaded = false;
};

/// Every row of the store at `path`, by run id and sequence (read through a connection of its own).
std::vector<Row> readStore(const std::string& path);
/// The names of `rows`, in order.
std::vector<std::string> namesOf(const std::vector<Row>& rows);

struct ClientTest : ::testing::Test {
  std::filesystem::path dir;
  engine::Console console;

  ClientTest();
  ~ClientTest() override;
  std::string storePath() const { return (dir / "analytics.db").string(); }
  /// Options for a client over storePath() whose warnings go to `console`.
  sdk::analytics::sandbox::ClientOptions options() const;
  /// A client with collection switched on.
  std::unique_ptr<sdk::analytics::sandbox::LocalClient> client(sdk::analytics::sandbox::ClientOptions o);
  std::unique_ptr<sdk::analytics::sandbox::LocalClient> client() { return client(options()); }
  std::vector<std::string> warnings() const;
};

}  // namespace analyticstest

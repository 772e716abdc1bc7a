// The studio's channel in the analytics client: rows kept in the store beside the events, in the
// run's one sequence, whatever the collection switch; names checked; uploaded after the events,
// one batch per table, and a damaged stored row never sent.
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <thread>

#include "client_fixture.h"
#include "sdk/analytics/sandbox/event_store.h"
#include "tests/support/loopback_server.h"

namespace analyticstest {
namespace {

using namespace std::chrono_literals;
using sdk::analytics::StudioRow;
using testutil::Answer;
using testutil::LoopbackServer;
using testutil::Request;

struct StoredRow {
  int64_t seq;
  std::string table;
  nlohmann::json fields;
  bool uploaded;
};

std::vector<StoredRow> studioRows(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT seq, table_name, fields, uploaded FROM studio_rows ORDER BY seq", -1, &stmt, nullptr);
  std::vector<StoredRow> out;
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    out.push_back(StoredRow{sqlite3_column_int64(stmt, 0), reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                            nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))), sqlite3_column_int(stmt, 3) != 0});
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return out;
}

TEST_F(ClientTest, StudioRowsShareTheRunsSequenceAndDoNotWaitForCollection) {
  auto o = options();
  sdk::analytics::sandbox::LocalClient c(o);  // collection still off
  c.logEvent("_Startlevel_3");                 // held until collection comes on
  c.record({"hints", {{"level", int64_t{3}}}});
  c.record({"ad_revenue", {{"format", std::string("banner")}, {"value_micros", int64_t{1200}}}});
  ASSERT_TRUE(c.flushAndWait());
  std::vector<StoredRow> rows = studioRows(storePath());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].seq, 2);
  EXPECT_EQ(rows[0].table, "hints");
  EXPECT_EQ(rows[0].fields, (nlohmann::json{{"level", 3}}));
  EXPECT_EQ(rows[1].fields, (nlohmann::json{{"format", "banner"}, {"value_micros", 1200}}));
  EXPECT_TRUE(readStore(storePath()).empty());
  c.setAnalyticsCollectionEnabled(true);
  ASSERT_TRUE(c.flushAndWait());
  ASSERT_EQ(readStore(storePath()).size(), 1u);
  EXPECT_EQ(readStore(storePath())[0].seq, 1);
  EXPECT_EQ(c.stats().studioRows, 2);
  EXPECT_EQ(c.stats().committed, 3);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ClientTest, StudioRowsWithNamesOutsideTheRuleAreDroppedWithAWarning) {
  const std::vector<StudioRow> bad = {
      {"", {}},
      {"Hints", {{"level", int64_t{1}}}},
      {"1hints", {}},
      {"hints;drop", {}},
      {"vexlot.hints", {}},
      {std::string(41, 'h'), {}},
      {"hints", {{"seq", int64_t{1}}}},
      {"hints", {{"run_id", std::string("x")}}},
      {"hints", {{"level", int64_t{1}}, {"level", int64_t{2}}}},
      {"hints", {{"level) VALUES", int64_t{1}}}},
  };
  auto c = client();
  for (const StudioRow& row : bad) c->record(row);
  c->record({std::string(40, 'h'), {{"level", int64_t{1}}}});
  ASSERT_TRUE(c->flushAndWait());
  EXPECT_EQ(studioRows(storePath()).size(), 1u);
  EXPECT_EQ(c->stats().droppedName, static_cast<int64_t>(bad.size()));
  EXPECT_EQ(warnings().size(), bad.size());
}

TEST_F(ClientTest, StudioRowsGoUpAfterTheEventsOneBatchPerTable) {
  LoopbackServer server;
  auto o = options();
  o.uploadEndpoint = server.url("/");
  auto c = client(o);
  c->record({"hints", {{"level", int64_t{4}}}});
  c->logEvent("_Startlevel_4");
  c->record({"ad_revenue", {{"format", std::string("rewarded")}}});
  c->record({"hints", {{"level", int64_t{5}}}});
  ASSERT_TRUE(c->flushAndWait());
  ASSERT_TRUE(c->waitUploaded(10s));
  const std::vector<Request> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].target.find("INSERT%20INTO%20vexlot.events"), std::string::npos) << requests[0].target;
  EXPECT_NE(requests[1].target.find("query=INSERT%20INTO%20vexlot.hints%20FORMAT%20JSONEachRow"), std::string::npos) << requests[1].target;
  EXPECT_NE(requests[2].target.find("INSERT%20INTO%20vexlot.ad_revenue"), std::string::npos) << requests[2].target;
  std::istringstream hints(requests[1].body);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(hints, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("level"), 4);
  EXPECT_EQ(lines[0].at("seq"), 1);
  EXPECT_EQ(lines[0].at("run_id"), c->runId());
  EXPECT_GT(lines[0].at("time").get<int64_t>(), 1'600'000'000'000);
  EXPECT_EQ(lines[1].at("seq"), 4);
  for (const StoredRow& r : studioRows(storePath())) EXPECT_TRUE(r.uploaded);
  EXPECT_EQ(c->stats().uploaded, 4);
}

// A server without the studio's table refuses its rows: the events still go up, the rows wait, and
// each says once what fails (no "works again" for the events between two refusals).
TEST_F(ClientTest, AStudioTableTheServerRefusesHoldsOnlyItsOwnRows) {
  LoopbackServer server([](const Request& r, size_t) {
    return Answer{r.target.find("vexlot.hints") != std::string::npos ? 404 : 200};
  });
  auto o = options();
  o.uploadEndpoint = server.url("/");
  o.backoffFirst = 5ms;
  o.backoffCap = 20ms;
  auto c = client(o);
  // Until every event of the store is uploaded (the client's threads; real time, bounded).
  auto eventsUp = [&](size_t n) {
    for (int i = 0; i < 2000; ++i) {
      const std::vector<Row> rows = readStore(storePath());
      if (rows.size() == n && std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.uploaded; })) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  };
  for (int i = 0; i < 4; ++i) {
    c->record({"hints", {{"level", int64_t{i}}}});
    c->logEvent("_Startlevel_" + std::to_string(i));
    ASSERT_TRUE(c->flushAndWait());
    ASSERT_TRUE(eventsUp(static_cast<size_t>(i) + 1)) << "event " << i;
  }
  for (const StoredRow& r : studioRows(storePath())) EXPECT_FALSE(r.uploaded);
  EXPECT_GT(c->stats().uploadFailures, 1);
  const std::vector<std::string> w = warnings();
  ASSERT_EQ(w.size(), 1u) << w.back();
  EXPECT_NE(w[0].find("upload of the studio table 'hints' to http://127.0.0.1:"), std::string::npos) << w[0];
}

// The store is a file on the device: a row changed there to a name or fields that are not the
// studio's is marked and never sent, and the rows beside it still go up.
TEST_F(ClientTest, ADamagedStoredStudioRowIsNeverSent) {
  {
    auto store = sdk::analytics::sandbox::EventStore::open(storePath(), nullptr);
    ASSERT_TRUE(store->append({}, {{"r", 1, "hints", R"({"level": 1})", 1, {}},
                                   {"r", 2, "hints", R"({"level": 2, "x'); DROP TABLE t; --": 1})", 2, {}},
                                   {"r", 3, "hints", "not json", 3, {}},
                                   {"r", 4, "hints; DROP TABLE t", R"({"level": 4})", 4, {}}}));
  }
  LoopbackServer server;
  auto o = options();
  o.uploadEndpoint = server.url("/");
  auto c = client(o);
  ASSERT_TRUE(c->waitUploaded(10s));
  const std::vector<Request> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(requests[0].body).at("level"), 1);
  EXPECT_EQ(requests[0].body.find('\n'), requests[0].body.size() - 1) << requests[0].body;
  EXPECT_EQ(c->stats().skippedRows, 3);
  EXPECT_EQ(warnings().size(), 2u);
}

}  // namespace
}  // namespace analyticstest

// The install id every uploaded row carries (kept in the store, made anew when the player withdraws
// consent), with the game's version and platform, on events and studio rows alike; and a store
// made before installs existed.
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <set>
#include <sstream>

#include "client_fixture.h"
#include "tests/support/loopback_server.h"

namespace analyticstest {
namespace {

using namespace std::chrono_literals;
using testutil::Answer;
using testutil::LoopbackServer;
using testutil::Request;

struct InstallId : ClientTest {
  sdk::analytics::sandbox::ClientOptions uploading(const std::string& url) {
    auto o = options();
    o.uploadEndpoint = url;
    o.backoffFirst = 20ms;
    o.backoffCap = 40ms;
    return o;
  }
  // Every JSON row posted to a target containing `table`, repeats included.
  static std::vector<nlohmann::json> rowsPosted(const LoopbackServer& server, const std::string& table) {
    std::vector<nlohmann::json> out;
    for (const Request& r : server.requests()) {
      if (r.target.find("INSERT%20INTO%20" + table + "%20") == std::string::npos) continue;
      std::istringstream in(r.body);
      for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    }
    return out;
  }
};

bool isHex128(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(InstallId, InstallIdIsKeptAcrossRunsAndMadeAnewOnReset) {
  std::string first, second;
  {
    auto c = client();
    first = c->installId();
    EXPECT_TRUE(isHex128(first)) << first;
    EXPECT_NE(first, c->runId());
  }
  {
    auto c = client();
    EXPECT_EQ(c->installId(), first) << "the next start keeps the install";
    const std::string runBefore = c->runId();
    c->resetInstallId();
    second = c->installId();
    EXPECT_TRUE(isHex128(second));
    EXPECT_NE(second, first);
    EXPECT_NE(c->runId(), runBefore) << "rows after the reset cannot be joined to the run before it";
  }
  EXPECT_EQ(client()->installId(), second);
  // A client without a store still gives its rows an install (for this run only).
  auto o = options();
  o.storePath.clear();
  EXPECT_TRUE(isHex128(client(o)->installId()));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(InstallId, UploadedRowsCarryTheirInstallVersionAndPlatform) {
  LoopbackServer server;
  auto c = client(uploading(server.url("/")));
  const std::string before = c->installId();
  c->logEvent("_Startlevel_0");
  c->record({"ad_revenue", {{"format", std::string("interstitial")}, {"value_micros", int64_t{9000}}, {"currency", std::string("USD")}, {"level", int64_t{0}}}});
  ASSERT_TRUE(c->flushAndWait());
  c->resetInstallId();
  c->logEvent("_Completelevel_0");
  c->record({"ad_revenue", {{"format", std::string("app-open")}, {"value_micros", int64_t{6000}}, {"currency", std::string("EUR")}, {"level", int64_t{-1}}}});
  ASSERT_TRUE(c->flushAndWait());
  ASSERT_TRUE(c->waitUploaded(10s));
  const auto events = rowsPosted(server, "vexlot.events");
  const auto revenue = rowsPosted(server, "vexlot.ad_revenue");
  ASSERT_EQ(events.size(), 2u);
  ASSERT_EQ(revenue.size(), 2u);
  EXPECT_EQ(events[0].at("install_id"), before);
  EXPECT_EQ(events[1].at("install_id"), c->installId());
  EXPECT_EQ(revenue[0].at("install_id"), before);
  EXPECT_EQ(revenue[1].at("install_id"), c->installId());
  for (const auto& row : {events[0], events[1], revenue[0], revenue[1]}) {
    EXPECT_EQ(row.at("platform"), "desktop");
    EXPECT_EQ(row.at("app_version"), sdk::analytics::sandbox::kAppVersion);
  }
  EXPECT_EQ(revenue[0].at("format"), "interstitial");
  EXPECT_EQ(revenue[0].at("value_micros"), 9000);
  EXPECT_EQ(revenue[0].at("currency"), "USD");
  EXPECT_EQ(revenue[0].at("level"), 0);
  EXPECT_EQ(revenue[1].at("level"), -1);
  // Events and revenue rows of a run share its sequence numbers: the keys never collide.
  std::set<std::pair<std::string, int64_t>> keys;
  for (const auto& row : {events[0], events[1], revenue[0], revenue[1]}) keys.emplace(row.at("run_id"), row.at("seq"));
  EXPECT_EQ(keys.size(), 4u);
}

// A store from before installs and studio rows: its events stay, the new tables are added, and
// its old rows go up with an empty install id while the new run's carry the new install.
TEST_F(InstallId, AStoreFromBeforeInstallsKeepsItsRowsAndUploadsThemWithoutAnInstall) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    // The three statements such a store was made with, unchanged since.
    const auto& schema = sdk::analytics::sandbox::EventStore::schema();
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(sqlite3_exec(db, schema[i].c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << schema[i];
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO events VALUES ('oldrun', 1, '_Startlevel_0', 1700000000000, 0)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  LoopbackServer server;
  auto c = client(uploading(server.url("/")));
  c->logEvent("_Startlevel_1");
  ASSERT_TRUE(c->flushAndWait());
  ASSERT_TRUE(c->waitUploaded(10s));
  EXPECT_TRUE(warnings().empty()) << warnings()[0];
  const auto events = rowsPosted(server, "vexlot.events");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].at("run_id"), "oldrun");
  EXPECT_EQ(events[0].at("install_id"), "");
  EXPECT_EQ(events[0].at("platform"), "");
  EXPECT_EQ(events[1].at("install_id"), c->installId());
}

}  // namespace
}  // namespace analyticstest

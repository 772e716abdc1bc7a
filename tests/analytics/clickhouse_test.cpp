// Upload into a real ClickHouse server and the funnel queried there. Run by clickhouse_test.sh,
// which starts a throwaway server on loopback; without it (VEXLOT_CLICKHOUSE_URL unset) the tests
// are skipped.
#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/levels/funnel.h"
#include "client_fixture.h"
#include "sdk/analytics/sandbox/clickhouse_upload.h"

namespace analyticstest {
namespace {

using namespace std::chrono_literals;
using sdk::analytics::sandbox::curlTransport;
using sdk::analytics::sandbox::insertUrl;

// Write callback for curl, which may deliver one answer in several pieces; out is the string set
// as CURLOPT_WRITEDATA. Returning anything but the full byte count would make curl abort the
// transfer.
size_t append(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One statement to the HTTP interface; the answer's status and body.
std::pair<long, std::string> query(const std::string& url, const std::string& sql) {
  // The status stays 0 when the transfer itself fails, so callers that compare with 200 treat a
  // refused connection like an error answer.
  std::string body;
  long status = 0;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Setting the fields makes the request a POST. Curl keeps the pointer without copying the text,
  // so sql must live until the transfer is done.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sql.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return {status, body};
}

struct ClickHouse : ClientTest {
  std::string url;

  void SetUp() override {
    const char* u = std::getenv("VEXLOT_CLICKHOUSE_URL");
    const char* schema = std::getenv("VEXLOT_CLICKHOUSE_SCHEMA");
    if (!u || !schema) GTEST_SKIP() << "no ClickHouse server (tests/analytics/clickhouse_test.sh starts one)";
    url = u;
    bool up = false;
    for (int i = 0; i < 600 && !up; ++i) {
      up = query(url, "SELECT 1").first == 200;
      if (!up) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(up) << "the server did not come up at " << url;
    // The shipped schema, statement by statement (the HTTP interface takes one at a time).
    std::ifstream in(schema);
    std::string text, line;
    while (std::getline(in, line))
      if (line.rfind("--", 0) != 0) text += line + "\n";
    std::istringstream statements(text);
    for (std::string st; std::getline(statements, st, ';');) {
      if (st.find_first_not_of(" \n") == std::string::npos) continue;
      auto [status, body] = query(url, st);
      ASSERT_EQ(status, 200) << st << "\n" << body;
    }
    for (const char* table : {"events", "hints"}) ASSERT_EQ(query(url, std::string("TRUNCATE TABLE vexlot.") + table).first, 200);
  }
};

TEST_F(ClickHouse, UploadedRunsGiveTheSameFunnelAsTheStoreAndRepeatsCountOnce) {
  // "hint N": a studio row of the hints table for level index N, between the run's events.
  const std::vector<std::vector<std::string>> runs = {
      {"_MenuPlay_btn", "_Selectlevel_0", "_Startlevel_0", "_Completelevel_0", "_Startlevel_1", "hint 1", "_Faillevel_1"},
      {"_Startlevel_0", "hint 0", "_Faillevel_0", "_Startlevel_0", "_Completelevel_0", "_Startlevel_1", "_Completelevel_1"},
  };
  std::string lastRun;
  for (const auto& run : runs) {
    auto o = options();
    o.uploadEndpoint = url;
    auto c = client(o);
    for (const auto& e : run) {
      if (e.rfind("hint ", 0) == 0)
        c->record({"hints", {{"level", int64_t{std::stoi(e.substr(5))}}}});
      else
        c->logEvent(e);
    }
    ASSERT_TRUE(c->flushAndWait());
    ASSERT_TRUE(c->waitUploaded(30s));
    lastRun = c->runId();
  }
  EXPECT_TRUE(warnings().empty()) << warnings()[0];
  const auto local = levels::foldFunnel(levels::storeCounts(storePath()));
  auto remote = levels::foldFunnel(levels::clickHouseCounts(url));
  ASSERT_EQ(remote.size(), 2u);
  EXPECT_EQ(remote[0].starts, 3);
  EXPECT_EQ(remote[0].completions, 2);
  EXPECT_EQ(remote[0].failures, 1);
  EXPECT_EQ(remote[0].hints, 1);
  EXPECT_EQ(remote[1].failures, 1);
  EXPECT_EQ(remote[1].hints, 1);
  for (size_t i = 0; i < remote.size(); ++i) {
    EXPECT_EQ(remote[i].starts, local[i].starts);
    EXPECT_EQ(remote[i].completions, local[i].completions);
    EXPECT_EQ(remote[i].failures, local[i].failures);
    EXPECT_EQ(remote[i].hints, local[i].hints);
  }

  // A batch whose answer was lost arrives again: the rows are there twice until a merge folds
  // them, and the funnel still counts each event once (sequences 1 and 3: 2 is the hint's row).
  auto [status, again] = query(url, "SELECT run_id, seq, name, time FROM vexlot.events WHERE run_id = '" + lastRun +
                                         "' AND seq <= 3 FORMAT JSONEachRow");
  ASSERT_EQ(status, 200) << again;
  std::atomic<bool> cancel{false};
  ASSERT_TRUE(curlTransport()(insertUrl(url), again, cancel).ok());
  EXPECT_EQ(query(url, "SELECT count() FROM vexlot.events").second, "14\n");
  // The same for the run's studio row (sequence 2, between its events).
  auto [hintStatus, hintAgain] = query(url, "SELECT run_id, seq, time, level FROM vexlot.hints WHERE run_id = '" + lastRun + "' FORMAT JSONEachRow");
  ASSERT_EQ(hintStatus, 200) << hintAgain;
  EXPECT_NE(hintAgain.find("\"seq\":\"2\""), std::string::npos) << hintAgain;
  ASSERT_TRUE(curlTransport()(sdk::analytics::sandbox::studioInsertUrl(url, "hints"), hintAgain, cancel).ok());
  EXPECT_EQ(query(url, "SELECT count() FROM vexlot.hints").second, "3\n");
  remote = levels::foldFunnel(levels::clickHouseCounts(url));
  EXPECT_EQ(remote[0].starts, 3);
  EXPECT_EQ(remote[0].hints, 1);
  EXPECT_EQ(remote[0].failures, 1);
  for (const char* table : {"events", "hints"}) ASSERT_EQ(query(url, std::string("OPTIMIZE TABLE vexlot.") + table + " FINAL").first, 200);
  EXPECT_EQ(query(url, "SELECT count() FROM vexlot.events").second, "12\n");
  EXPECT_EQ(query(url, "SELECT count() FROM vexlot.hints").second, "2\n");
}

}  // namespace
}  // namespace analyticstest

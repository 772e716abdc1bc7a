// Upload of the stored events to an HTTP endpoint on loopback: the batches and their body, the
// answers that mark them uploaded, and the ones that keep them for a retry after growing pauses.
#include <nlohmann/json.hpp>

#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "client_fixture.h"
#include "engine/network_switch.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refusing_port.h"

namespace analyticstest {
namespace {

using namespace std::chrono_literals;
using testutil::Answer;
using testutil::LoopbackServer;
using testutil::RefusingPort;
using testutil::Request;

struct Upload : ClientTest {
  std::mutex m;
  std::vector<std::chrono::milliseconds> pauses;

  sdk::analytics::sandbox::ClientOptions uploading(const std::string& url) {
    auto o = options();
    o.uploadEndpoint = url;
    o.uploadBatch = 4;
    o.backoffFirst = 20ms;
    o.backoffCap = 80ms;
    o.curl.connectTimeoutMs = 500;
    o.curl.totalTimeoutMs = 300;
    o.onRetryPause = [this](std::chrono::milliseconds p) {
      std::lock_guard lock(m);
      pauses.push_back(p);
    };
    return o;
  }
  // (run id, seq) of every row the server was sent, with repeats.
  static std::multiset<std::pair<std::string, int64_t>> rowsSent(const LoopbackServer& server) {
    std::multiset<std::pair<std::string, int64_t>> out;
    for (const Request& r : server.requests()) {
      std::istringstream in(r.body);
      for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        out.emplace(j.at("run_id").get<std::string>(), j.at("seq").get<int64_t>());
      }
    }
    return out;
  }
};

TEST_F(Upload, CommittedEventsArePostedInBatchesAndMarked) {
  LoopbackServer server;
  auto c = client(uploading(server.url("/")));
  for (int i = 0; i < 10; ++i) c->logEvent("_Startlevel_" + std::to_string(i));
  ASSERT_TRUE(c->flushAndWait());
  ASSERT_TRUE(c->waitUploaded(10s));
  std::vector<Request> requests = server.requests();
  ASSERT_GE(requests.size(), 3u);  // batches of at most 4
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_NE(requests[0].target.find("query=INSERT%20INTO%20vexlot.events"), std::string::npos) << requests[0].target;
  EXPECT_NE(requests[0].target.find("FORMAT%20JSONEachRow"), std::string::npos);
  auto first = nlohmann::json::parse(requests[0].body.substr(0, requests[0].body.find('\n')));
  EXPECT_EQ(first.at("name"), "_Startlevel_0");
  EXPECT_EQ(first.at("seq"), 1);
  EXPECT_EQ(first.at("run_id"), c->runId());
  EXPECT_GT(first.at("time").get<int64_t>(), 1'600'000'000'000);
  EXPECT_EQ(rowsSent(server).size(), 10u);
  for (const Row& r : readStore(storePath())) EXPECT_TRUE(r.uploaded);
  EXPECT_TRUE(warnings().empty());
}

// Refused, stalled, 500 and a 200 that comes after the client gave up: nothing is marked until a
// 2xx arrives, the pauses double up to the cap, one warning says it fails and one that it works
// again. A batch whose answer was lost is sent again with the same keys.
TEST_F(Upload, FailuresBackOffAndKeepTheEventsForLater) {
  struct Case {
    const char* name;
    Answer answer;
  };
  for (const Case& k : {Case{"500", Answer{500}}, Case{"stall", Answer{200, 0ms, true}},
                        Case{"late 200", Answer{200, 600ms}}, Case{"refused", Answer{}}}) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove(storePath());
    console.clear();
    pauses.clear();
    std::atomic<bool> healthy{false};
    LoopbackServer server([&](const Request&, size_t) { return healthy ? Answer{200} : k.answer; });
    RefusingPort refusing;
    bool refuse = std::string(k.name) == "refused";
    auto o = uploading(refuse ? refusing.url() : server.url("/"));
    auto c = client(o);
    for (int i = 0; i < 3; ++i) c->logEvent("e" + std::to_string(i));
    ASSERT_TRUE(c->flushAndWait());
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(m);
        if (pauses.size() >= 4) break;
      }
      std::this_thread::sleep_for(5ms);
    }
    for (const Row& r : readStore(storePath())) EXPECT_FALSE(r.uploaded);
    {
      std::lock_guard lock(m);
      ASSERT_GE(pauses.size(), 4u);
      EXPECT_EQ(std::vector(pauses.begin(), pauses.begin() + 4), (std::vector{20ms, 40ms, 80ms, 80ms}));
    }
    if (refuse) continue;  // the port stays refusing
    healthy = true;
    ASSERT_TRUE(c->waitUploaded(10s));
    auto sent = rowsSent(server);
    EXPECT_EQ(std::set(sent.begin(), sent.end()).size(), 3u);
    if (std::string(k.name) == "late 200") {
      EXPECT_GT(sent.size(), 3u) << "the batch whose answer was lost went again";
    }
    c.reset();
    std::vector<std::string> w = warnings();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].find("failed"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("works again"), std::string::npos) << w[1];
  }
}

TEST_F(Upload, EndpointThatIsNotHttpTurnsUploadOff) {
  for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:8123", "http://", "http://host/a b"}) {
    console.clear();
    auto c = client(uploading(bad));
    EXPECT_FALSE(c->uploading()) << bad;
    ASSERT_EQ(warnings().size(), 1u) << bad;
  }
}

// At exit the uploader, paused for a minute after a failure, makes one attempt at once and the
// end of the session reaches the server; against a server that does not answer, a second quit
// request ends the wait, and what was not sent stays for the next run.
TEST_F(Upload, AtExitOneAttemptDeliversWhatIsPending) {
  std::atomic<int> answered{0};
  LoopbackServer server([&](const Request&, size_t) { return answered++ == 0 ? Answer{500} : Answer{200}; });
  auto o = uploading(server.url("/"));
  o.backoffFirst = 60s;
  o.backoffCap = 60s;
  {
    auto c = client(o);
    c->logEvent("_Startlevel_3");
    ASSERT_TRUE(c->flushAndWait());
    for (int i = 0; i < 1000 && c->stats().uploadFailures == 0; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(c->stats().uploadFailures, 1);
    c->logEvent("_Faillevel_3");  // the moment the player left
    EXPECT_TRUE(c->deliverPending(1500ms));
    EXPECT_EQ(c->stats().uploaded, 2);
  }
  EXPECT_EQ(rowsSent(server).size(), 3u) << "the failed batch and the last one";
  for (const Row& r : readStore(storePath())) EXPECT_TRUE(r.uploaded) << r.name;

  std::filesystem::remove(storePath());
  LoopbackServer frozen([](const Request&, size_t) { return Answer{200, 0ms, true}; });
  {
    auto c = client(uploading(frozen.url("/")));
    c->logEvent("_Completelevel_3");
    std::atomic<bool> secondQuit{false};
    std::thread asks([&] {
      std::this_thread::sleep_for(50ms);
      secondQuit = true;
    });
    EXPECT_FALSE(c->deliverPending(60s, [&] { return secondQuit.load(); }));
    asks.join();
  }
  ASSERT_EQ(readStore(storePath()).size(), 1u);
  EXPECT_FALSE(readStore(storePath())[0].uploaded) << "kept for the next run";
}

// The upload goes through the process's network switch like every request: held to loopback, an
// address elsewhere is never connected to, its events stay for later, and loopback still works.
TEST_F(Upload, LoopbackOnlySwitchHoldsTheUploadToThisMachine) {
  const bool before = engine::NetworkSwitch::loopbackOnly();
  engine::NetworkSwitch::setLoopbackOnly(true);
  {
    auto c = client(uploading("http://192.0.2.1:8123/"));
    c->logEvent("_Startlevel_0");
    ASSERT_TRUE(c->flushAndWait());
    for (int i = 0; i < 400 && c->stats().uploadFailures == 0; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_GE(c->stats().uploadFailures, 1);
    ASSERT_FALSE(warnings().empty());
    EXPECT_NE(warnings()[0].find("only loopback addresses are reachable in this process"), std::string::npos) << warnings()[0];
    EXPECT_EQ(c->stats().uploaded, 0);
  }
  LoopbackServer server;
  auto local = client(uploading(server.url("/")));
  EXPECT_TRUE(local->waitUploaded(10s)) << "what the refused upload kept goes to loopback";
  EXPECT_EQ(rowsSent(server).size(), 1u);
  engine::NetworkSwitch::setLoopbackOnly(before);
}

}  // namespace
}  // namespace analyticstest

#include "engine/web_request.h"
#include "engine/network_switch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/curl_library.h"
#include "engine/harness.h"
#include "engine/main_thread_queue.h"
#include "tests/support/loopback_server.h"
#include "tests/support/refusing_port.h"

namespace engine {
namespace {

using Status = WebResult::Status;

const std::string kBody = "hello from the test server";

// The test server's answers by path:
//   /ok /missing /fail    200, 404, 500 with a body
//   /redirect             302 to /ok;  /loop  302 to itself;  /to-file  302 to a file: address
//   /big                  200 with 4 KiB and a Content-Length;  /big-unsized  the same without one
//   /silent               reads the request, then never answers
testutil::Answer byPath(const testutil::Request& request, size_t) {
  const std::string& path = request.target;
  auto answer = [](int status, std::string body, std::string headers = "", bool sized = true) {
    testutil::Answer a;
    a.status = status;
    a.body = std::move(body);
    a.headers = std::move(headers);
    a.sized = sized;
    return a;
  };
  if (path == "/ok") return answer(200, kBody);
  if (path == "/missing") return answer(404, "no such page");
  if (path == "/fail") return answer(500, "broken");
  if (path == "/redirect") return answer(302, "", "Location: /ok\r\n");
  if (path == "/loop") return answer(302, "", "Location: /loop\r\n");
  if (path == "/to-file") return answer(302, "", "Location: file:///etc/hostname\r\n");
  if (path == "/big") return answer(200, std::string(4096, 'b'));
  if (path == "/big-unsized") return answer(200, std::string(4096, 'b'), "", false);
  if (path == "/silent") {
    testutil::Answer a;
    a.stall = true;
    return a;
  }
  // An unlisted path gets 400, a code no case expects, so a mistyped target fails its case instead
  // of passing by chance.
  return answer(400, "");
}

struct TinyServer : testutil::LoopbackServer {
  TinyServer() : LoopbackServer(byPath) {}
};

using testutil::RefusingPort;

// Real network I/O: drain the queue until the result is in, within a generous bound.
bool drainUntilDone(MainThreadQueue& queue, const WebRequest& request) {
  // At most 2000 rounds of 5 ms, so about 10 s of sleeping. The second check skips the sleep when
  // the drain just delivered the result.
  for (int i = 0; i < 2000 && !request.done(); ++i) {
    queue.drain();
    if (!request.done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return request.done();
}

// Waits for the post without draining, so a test can look at, or drop, the request while its
// result is still queued. Gives up after about 10 s and then returns false.
bool waitUntilPosted(const MainThreadQueue& queue) {
  for (int i = 0; i < 2000 && queue.pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return queue.pending() > 0;
}

std::string curlText(CURLcode code) { return curlLibrary()->strerror(code); }

class WebRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(WebRequest::prepare()); }
};

struct OutcomeCase {
  std::string name;
  std::string target;  // "/path" on the test server, "refused" for the refusing port, else a whole url
  WebRequestOptions options;
  Status status;
  long responseCode;
  std::string error;
  std::string body;
};

TEST_F(WebRequestTest, Outcomes) {
  WebRequestOptions shortTimeout;
  shortTimeout.totalTimeoutMs = 300;
  WebRequestOptions smallCap;
  smallCap.maxBodyBytes = 64;
  const std::vector<OutcomeCase> cases = {
      {"200", "/ok", {}, Status::Success, 200, "", kBody},
      {"404", "/missing", {}, Status::ProtocolError, 404, "HTTP 404", "no such page"},
      {"500", "/fail", {}, Status::ProtocolError, 500, "HTTP 500", "broken"},
      {"redirect followed", "/redirect", {}, Status::Success, 200, "", kBody},
      {"redirect loop", "/loop", {}, Status::NetworkError, 302, curlText(CURLE_TOO_MANY_REDIRECTS), ""},
      {"body over the cap", "/big", smallCap, Status::NetworkError, 200, curlText(CURLE_FILESIZE_EXCEEDED), ""},
      {"unsized body over the cap", "/big-unsized", smallCap, Status::NetworkError, 200,
       curlText(CURLE_FILESIZE_EXCEEDED), ""},
      {"body under the default cap", "/big", {}, Status::Success, 200, "", std::string(4096, 'b')},
      {"never answers", "/silent", shortTimeout, Status::NetworkError, 0, curlText(CURLE_OPERATION_TIMEDOUT), ""},
      {"redirect off the web", "/to-file", {}, Status::NetworkError, 302, curlText(CURLE_UNSUPPORTED_PROTOCOL), ""},
      {"connection refused", "refused", {}, Status::NetworkError, 0, curlText(CURLE_COULDNT_CONNECT), ""},
      {"not http", "file:///etc/hostname", {}, Status::NetworkError, 0, curlText(CURLE_UNSUPPORTED_PROTOCOL), ""},
  };
  TinyServer server;
  RefusingPort refusing;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainThreadQueue queue;
    const std::string url = c.target == "refused" ? refusing.url() : c.target.starts_with("/") ? server.url(c.target) : c.target;
    auto request = WebRequest::get(url, queue, c.options);
    EXPECT_EQ(request->url(), url);
    ASSERT_TRUE(drainUntilDone(queue, *request));
    const WebResult& r = request->result();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.responseCode, c.responseCode);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.body, c.body);
  }
}

TEST_F(WebRequestTest, ResultArrivesOnlyThroughTheQueue) {
  TinyServer server;
  MainThreadQueue queue;
  auto request = WebRequest::get(server.url("/ok"), queue);
  // From here the transfer is over and its result queued, yet the request must still read as
  // pending until the drain below runs that one task.
  ASSERT_TRUE(waitUntilPosted(queue));
  EXPECT_FALSE(request->done());
  EXPECT_EQ(request->result().status, Status::Pending);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_TRUE(request->done());
  EXPECT_EQ(request->result().body, kBody);
}

TEST_F(WebRequestTest, DroppedRequestIgnoresItsResult) {
  // Held in an optional so the test can destroy the server half-way and thereby hang up on the
  // silent transfer.
  std::optional<TinyServer> server(std::in_place);
  MainThreadQueue queue;

  // Dropped after the result was posted: the queued task finds no request.
  auto finished = WebRequest::get(server->url("/ok"), queue);
  ASSERT_TRUE(waitUntilPosted(queue));
  finished.reset();
  EXPECT_EQ(queue.drain(), 1u);

  // Dropped while the transfer waits: once the server hangs up the worker ends, without posting.
  WebRequestOptions patient;
  // A minute is far longer than the test runs, so the transfer's end comes from the server hanging
  // up and not from its own timeout.
  patient.totalTimeoutMs = 60'000;
  auto waiting = WebRequest::get(server->url("/silent"), queue, patient);
  // Gives the transfer time to reach the server before the request is dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The request goes before the server. The other way round, the hang-up would be a failure of a
  // live request, which has a result to post.
  waiting.reset();
  server.reset();
  size_t posted = 0;
  // Watches for 40 rounds of 5 ms, about 0.2 s, and adds up every drained task, so a late post is
  // caught whichever round it lands in.
  for (int i = 0; i < 40; ++i) {
    posted += queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(posted, 0u);
}

struct Requester : Behaviour {};

// A request made by a behaviour reaches it only while it lives.
TEST_F(WebRequestTest, RequestForABehaviourIsDroppedWithIt) {
  TinyServer server;
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "requester's scene unloaded" : "requester alive");
    Harness h;
    auto& requester = h.runtime().newScene().create("Requester").add<Requester>();
    auto request = WebRequest::get(server.url("/ok"), requester);
    // The result is already queued before the scene changes, so the two runs differ in whether the
    // requester is alive at delivery, not in how far the transfer got.
    ASSERT_TRUE(waitUntilPosted(h.runtime().mainThread()));
    if (gone) h.runtime().newScene("next");
    // One frame drains the runtime's own queue; the test does not drain it by hand here.
    h.stepFrames(1);
    EXPECT_EQ(request->done(), !gone);
    if (!gone) {
      EXPECT_EQ(request->result().body, kBody);
    }
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Tests and tools run with requests held to this machine: another host fails as a network error
// without a connection, loopback still answers.
TEST(WebRequestLoopbackOnly, OtherHostsFailWithoutAConnection) {
  const bool before = NetworkSwitch::loopbackOnly();
  NetworkSwitch::setLoopbackOnly(true);
  TinyServer server;
  for (const std::string& url : {std::string("http://192.0.2.1/"), std::string("https://www.example.com/"),
                                 std::string("http://user@192.0.2.1/x"), std::string("http://127.0.0.1.example.com/")}) {
    SCOPED_TRACE(url);
    MainThreadQueue queue;
    auto request = WebRequest::get(url, queue);
    ASSERT_TRUE(drainUntilDone(queue, *request));
    EXPECT_EQ(request->result().status, WebResult::Status::NetworkError);
    EXPECT_EQ(request->result().error, "only loopback addresses are reachable in this process");
  }
  MainThreadQueue queue;
  auto local = WebRequest::get(server.url("/ok"), queue);
  ASSERT_TRUE(drainUntilDone(queue, *local));
  EXPECT_EQ(local->result().responseCode, 200);
  NetworkSwitch::setLoopbackOnly(before);
}

// libcurl is loaded at run time: one that is missing or is not libcurl is one line naming the file
// and what to install, never a crash at the first request.
TEST(CurlLibrary, ALibraryThatCannotServeIsOneLineNamingItAndThePackage) {
  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case& c : {Case{"libvexlot-no-such-curl.so.4", "cannot load libvexlot-no-such-curl.so.4 ("},
                        Case{"libz.so.1", "cannot use libz.so.1: it has no curl_global_init"}}) {
    SCOPED_TRACE(c.file);
    std::string why;
    EXPECT_EQ(CurlLibrary::load(c.file, why), nullptr);
    EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    EXPECT_NE(why.find("install the libcurl4 package"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
  }
  std::string why;
  EXPECT_NE(CurlLibrary::load(CurlLibrary::kFile, why), nullptr) << why;
}

}  // namespace
}  // namespace engine

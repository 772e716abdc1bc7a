#include "engine/web_request.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/harness.h"
#include "engine/main_thread_queue.h"
#include "tests/support/refusing_port.h"

namespace engine {
namespace {

using Status = WebResult::Status;

const std::string kBody = "hello from the test server";

// A one-connection-at-a-time HTTP server on 127.0.0.1. Paths:
//   /ok /missing /fail    200, 404, 500 with a body
//   /redirect             302 to /ok;  /loop  302 to itself;  /to-file  302 to a file: address
//   /big                  200 with 4 KiB and a Content-Length;  /big-unsized  the same without one
//   /silent               accepts and reads the request, then never answers
class TinyServer {
 public:
  TinyServer() {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 16) != 0)
      throw std::runtime_error("cannot listen");
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (pipe(wake_) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { run(); });
  }
  ~TinyServer() {
    char c = 'x';
    (void)!write(wake_[1], &c, 1);
    thread_.join();
    for (int fd : silent_) close(fd);
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void run() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      int conn = accept(listen_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string path = readRequestPath(conn);
      if (path == "/silent") {
        silent_.push_back(conn);
        continue;
      }
      const std::string answer = reply(path);
      (void)!send(conn, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(conn);
    }
  }

  std::string readRequestPath(int conn) {
    std::string req;
    char buf[1024];
    while (req.find("\r\n\r\n") == std::string::npos) {
      pollfd p{conn, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    size_t start = req.find(' ');
    if (start == std::string::npos) return "";
    return req.substr(start + 1, req.find(' ', start + 1) - start - 1);
  }

  static std::string reply(const std::string& path) {
    auto response = [](const std::string& status, const std::string& headers, const std::string& body, bool sized = true) {
      std::string r = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers;
      if (sized) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
      return r + "\r\n" + body;
    };
    if (path == "/ok") return response("200 OK", "", kBody);
    if (path == "/missing") return response("404 Not Found", "", "no such page");
    if (path == "/fail") return response("500 Internal Server Error", "", "broken");
    if (path == "/redirect") return response("302 Found", "Location: /ok\r\n", "");
    if (path == "/loop") return response("302 Found", "Location: /loop\r\n", "");
    if (path == "/to-file") return response("302 Found", "Location: file:///etc/hostname\r\n", "");
    if (path == "/big") return response("200 OK", "", std::string(4096, 'b'));
    if (path == "/big-unsized") return response("200 OK", "", std::string(4096, 'b'), false);
    return response("400 Bad Request", "", "");
  }

  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::vector<int> silent_;  // touched by the server thread only, closed after the join
};

using testutil::RefusingPort;

// Real network I/O: drain the queue until the result is in, within a generous bound.
bool drainUntilDone(MainThreadQueue& queue, const WebRequest& request) {
  for (int i = 0; i < 2000 && !request.done(); ++i) {
    queue.drain();
    if (!request.done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return request.done();
}

bool waitUntilPosted(const MainThreadQueue& queue) {
  for (int i = 0; i < 2000 && queue.pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return queue.pending() > 0;
}

class WebRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WebRequest::globalInit(); }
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
      {"redirect loop", "/loop", {}, Status::NetworkError, 302, curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS), ""},
      {"body over the cap", "/big", smallCap, Status::NetworkError, 200, curl_easy_strerror(CURLE_FILESIZE_EXCEEDED), ""},
      {"unsized body over the cap", "/big-unsized", smallCap, Status::NetworkError, 200,
       curl_easy_strerror(CURLE_FILESIZE_EXCEEDED), ""},
      {"body under the default cap", "/big", {}, Status::Success, 200, "", std::string(4096, 'b')},
      {"never answers", "/silent", shortTimeout, Status::NetworkError, 0, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT), ""},
      {"redirect off the web", "/to-file", {}, Status::NetworkError, 302, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL), ""},
      {"connection refused", "refused", {}, Status::NetworkError, 0, curl_easy_strerror(CURLE_COULDNT_CONNECT), ""},
      {"not http", "file:///etc/hostname", {}, Status::NetworkError, 0, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL), ""},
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
  ASSERT_TRUE(waitUntilPosted(queue));
  EXPECT_FALSE(request->done());
  EXPECT_EQ(request->result().status, Status::Pending);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_TRUE(request->done());
  EXPECT_EQ(request->result().body, kBody);
}

TEST_F(WebRequestTest, DroppedRequestIgnoresItsResult) {
  std::optional<TinyServer> server(std::in_place);
  MainThreadQueue queue;

  // Dropped after the result was posted: the queued task finds no request.
  auto finished = WebRequest::get(server->url("/ok"), queue);
  ASSERT_TRUE(waitUntilPosted(queue));
  finished.reset();
  EXPECT_EQ(queue.drain(), 1u);

  // Dropped while the transfer waits: once the server hangs up the worker ends, without posting.
  WebRequestOptions patient;
  patient.totalTimeoutMs = 60'000;
  auto waiting = WebRequest::get(server->url("/silent"), queue, patient);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  waiting.reset();
  server.reset();
  size_t posted = 0;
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
    ASSERT_TRUE(waitUntilPosted(h.runtime().mainThread()));
    if (gone) h.runtime().newScene("next");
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
  WebRequest::globalInit();
  const bool before = WebRequest::loopbackOnly();
  WebRequest::setLoopbackOnly(true);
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
  WebRequest::setLoopbackOnly(before);
}

}  // namespace
}  // namespace engine

#pragma once
// An HTTP server on 127.0.0.1 whose answers a test scripts: a status with its headers and body, a
// pause before it, or no answer at all. It records every request (method, target, body) it read.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

struct Request {
  std::string method;
  std::string target;
  std::string body;
};

struct Answer {
  int status = 200;
  std::chrono::milliseconds delay{0};  ///< pause before answering
  bool stall = false;                  ///< read the request, never answer (kept open until the server goes)
  std::string headers{};               ///< extra header lines, each ending in "\r\n"
  std::optional<std::string> body{};   ///< unset: "ok\n" for a 200, nothing for any other status
  bool sized = true;                   ///< with a Content-Length
};

class LoopbackServer {
 public:
  /// Answers request number `index` (from 0); no script answers 200 "ok".
  using Script = std::function<Answer(const Request&, size_t index)>;

  explicit LoopbackServer(Script script = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void setScript(Script s);
  std::vector<Request> requests() const;
  size_t requestCount() const;

 private:
  void run();

  mutable std::mutex mutex_;
  Script script_;
  std::vector<Request> requests_;
  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::vector<int> stalled_;  // server thread only, closed after the join
};

}  // namespace testutil

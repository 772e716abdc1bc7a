#pragma once
// One GET through libcurl (loaded at the first request) on a worker thread. The result is posted to the main-thread queue and
// read there; a timed routine awaits it with `co_await until(...)` on done(). A request made for a
// behaviour is tied to it: if the behaviour is gone when the result arrives, the result is dropped.
// Every request goes through the network switch (engine/network_switch.h).
#include <memory>
#include <string>

namespace engine {

class Behaviour;
class MainThreadQueue;

struct WebResult {
  enum class Status { Pending, Success, NetworkError, ProtocolError };
  Status status = Status::Pending;
  long responseCode = 0;   ///< HTTP status, 0 when no response arrived
  std::string error;       ///< curl's message for network errors, "HTTP <code>" for 4xx/5xx
  std::string body;
};

struct WebRequestOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;
  size_t maxBodyBytes = 1 << 20;
};

class WebRequest {
 public:
  /// Starts the request at once on a worker thread; completion is delivered through `queue`, which
  /// must outlive the returned request. Redirects are followed (at most 5, http and https only).
  static std::shared_ptr<WebRequest> get(const std::string& url, MainThreadQueue& queue, WebRequestOptions options = {});
  /// The request as behaviour `requester` makes it (main thread): delivered through its runtime's
  /// queue, tied to it.
  static std::shared_ptr<WebRequest> get(const std::string& url, Behaviour& requester, WebRequestOptions options = {});
  /// Does not wait for the transfer: a running one is abandoned and its worker stops soon after
  /// without touching the queue again; a result already queued is dropped when drained.
  ~WebRequest();

  /// True once the result has been delivered on the main thread.
  bool done() const { return result_.status != WebResult::Status::Pending; }
  const WebResult& result() const { return result_; }
  const std::string& url() const { return url_; }

  /// Makes the transport ready now rather than at the first request (the desktop loads libcurl
  /// then: engine/curl_library.h). False, with the reason in `error`, when requests cannot work.
  static bool prepare(std::string* error = nullptr);

 private:
  WebRequest() = default;
  static std::shared_ptr<WebRequest> start(const std::string& url, MainThreadQueue& queue, Behaviour* requester,
                                           WebRequestOptions options);
  struct Worker;
  std::string url_;
  WebResult result_;
  std::shared_ptr<Worker> worker_;
};

}  // namespace engine

#include "engine/web_request.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/behaviour.h"
#include "engine/curl_library.h"
#include "engine/main_thread_queue.h"
#include "engine/network_switch.h"

namespace engine {

namespace {
constexpr long kMaxRedirects = 5;

}  // namespace

// What the worker thread owns. It outlives the WebRequest when the request is dropped while the
// transfer runs; `cancelled` then stops the transfer early and keeps the worker off the queue.
struct WebRequest::Worker {
  std::string url;
  WebRequestOptions options;
  MainThreadQueue* queue = nullptr;
  std::weak_ptr<WebRequest> owner;  // the request's own memory: it may be dropped before delivery
  Ref<Behaviour> requester;         // set for a request made by a behaviour

  std::mutex mutex;               // held while posting and while cancelling
  bool cancelled = false;         // guarded by mutex
  std::atomic<bool> stop{false};  // the same fact, read without the lock by curl's callback

  std::string body;
  bool bodyTooLarge = false;

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* w = static_cast<Worker*>(user);
    size_t n = size * count;
    if (w->body.size() + n > w->options.maxBodyBytes) {
      w->bodyTooLarge = true;
      return 0;  // makes curl abort the transfer
    }
    w->body.append(data, n);
    return n;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Worker*>(user)->stop.load(std::memory_order_relaxed) ? 1 : 0;
  }

  WebResult perform() {
    WebResult r;
    const CurlLibrary* lib = curlLibrary(&r.error);
    CURL* curl = lib ? lib->easyInit() : nullptr;
    if (!curl) {
      r.status = WebResult::Status::NetworkError;
      if (lib) r.error = lib->strerror(CURLE_FAILED_INIT);
      return r;
    }
    lib->setopt(curl, CURLOPT_URL, url.c_str());
    lib->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(curl, CURLOPT_HTTPGET, 1L);
    lib->setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib->setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    lib->setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    lib->setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    lib->setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib->setopt(curl, CURLOPT_WRITEDATA, this);
    lib->setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->setopt(curl, CURLOPT_XFERINFODATA, this);
    lib->setopt(curl, CURLOPT_USERAGENT, "vexlot");
    NetworkSwitch::guardCurl(curl);

    CURLcode rc = lib->perform(curl);
    lib->getinfo(curl, CURLINFO_RESPONSE_CODE, &r.responseCode);
    lib->cleanup(curl);

    if (bodyTooLarge) rc = CURLE_FILESIZE_EXCEEDED;  // curl itself calls it a write failure
    if (rc != CURLE_OK) {
      r.status = WebResult::Status::NetworkError;
      r.error = lib->strerror(rc);
    } else if (r.responseCode >= 400) {
      r.status = WebResult::Status::ProtocolError;
      r.error = "HTTP " + std::to_string(r.responseCode);
      r.body = std::move(body);
    } else {
      r.status = WebResult::Status::Success;
      r.body = std::move(body);
    }
    return r;
  }

  /// Hands `result` to the main thread, unless the request was dropped meanwhile.
  void deliver(WebResult result) {
    std::lock_guard lock(mutex);
    if (cancelled) return;
    auto task = [weak = owner, result = std::move(result)]() mutable {
      if (auto self = weak.lock()) self->result_ = std::move(result);
    };
    if (requester.isSet())
      queue->post(requester, std::move(task));
    else
      queue->post(std::move(task));
  }
};

bool WebRequest::prepare(std::string* error) { return curlLibrary(error) != nullptr; }

std::shared_ptr<WebRequest> WebRequest::start(const std::string& url, MainThreadQueue& queue, Behaviour* requester,
                                              WebRequestOptions options) {
  std::shared_ptr<WebRequest> request(new WebRequest());
  request->url_ = url;
  auto worker = std::make_shared<Worker>();
  worker->url = url;
  worker->options = options;
  worker->queue = &queue;
  worker->owner = request;
  worker->requester = requester;
  request->worker_ = worker;
  // Addresses of other schemes go on to curl, which refuses them on its own.
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (std::string why = NetworkSwitch::refusal(url); web && !why.empty()) {
    WebResult r;
    r.status = WebResult::Status::NetworkError;
    r.error = why;
    worker->deliver(std::move(r));
    return request;
  }
  prepare();  // on this thread, not the detached one (curl_library.h); a failure is the worker's to report
  try {
    std::thread([worker] { worker->deliver(worker->perform()); }).detach();
  } catch (const std::system_error& e) {
    WebResult r;
    r.status = WebResult::Status::NetworkError;
    r.error = std::string("cannot start the request thread: ") + e.what();
    worker->deliver(std::move(r));
  }
  return request;
}

WebRequest::~WebRequest() {
  if (!worker_) return;
  std::lock_guard lock(worker_->mutex);
  worker_->cancelled = true;
  worker_->stop.store(true, std::memory_order_relaxed);
}

}  // namespace engine

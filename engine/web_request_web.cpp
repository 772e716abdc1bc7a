// One GET through the browser's fetch. The browser runs the transfer and calls back on the main
// thread, later, never inside get(); the result still goes through the main-thread queue, so it
// is read at the same point of a frame as on the desktop.
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/behaviour.h"
#include "engine/main_thread_queue.h"
#include "engine/network_switch.h"
#include "engine/web_address.h"
#include "engine/web_request.h"

namespace engine {

struct WebRequest::Worker {
  std::string url;
  WebRequestOptions options;
  MainThreadQueue* queue = nullptr;
  std::weak_ptr<WebRequest> owner;  // the request's own memory: it may be dropped before delivery
  Ref<Behaviour> requester;         // set for a request made by a behaviour
  bool cancelled = false;

  void deliver(WebResult result) {
    if (cancelled) return;
    auto task = [weak = owner, result = std::move(result)]() mutable {
      if (auto self = weak.lock()) self->result_ = std::move(result);
    };
    if (requester.isSet())
      queue->post(requester, std::move(task));
    else
      queue->post(std::move(task));
  }

  /// The browser's answer, read the way the desktop backend reads curl's.
  WebResult resultOf(const emscripten_fetch_t* fetch) const {
    WebResult r;
    r.responseCode = fetch->status;
    if (fetch->status == 0) {
      r.status = WebResult::Status::NetworkError;
      r.error = fetch->readyState == 4 ? "could not connect (or blocked by the browser)" : "timed out";
      return r;
    }
    if (static_cast<size_t>(fetch->numBytes) > options.maxBodyBytes) {
      r.status = WebResult::Status::NetworkError;
      r.error = "maximum file size exceeded";
      return r;
    }
    r.body.assign(fetch->data ? fetch->data : "", static_cast<size_t>(fetch->numBytes));
    if (fetch->status >= 400) {
      r.status = WebResult::Status::ProtocolError;
      r.error = "HTTP " + std::to_string(fetch->status);
    } else {
      r.status = WebResult::Status::Success;
    }
    return r;
  }

  static void finished(emscripten_fetch_t* fetch) {
    auto* self = static_cast<std::shared_ptr<Worker>*>(fetch->userData);
    (*self)->deliver((*self)->resultOf(fetch));
    emscripten_fetch_close(fetch);
    delete self;
  }
};

namespace {

bool httpAddress(const std::string& url) {
  auto starts = [&](const char* prefix) { return url.size() > std::strlen(prefix) && strncasecmp(url.c_str(), prefix, std::strlen(prefix)) == 0; };
  return starts("http://") || starts("https://");
}

}  // namespace

bool WebRequest::prepare(std::string*) { return true; }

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
  // A path of the page's own server (the connectivity probe's default) resolves against the page.
  if (!httpAddress(url) && !isSameOriginPath(url)) {
    WebResult r;
    r.status = WebResult::Status::NetworkError;
    r.error = "unsupported protocol";
    worker->deliver(std::move(r));
    return request;
  }
  if (std::string why = NetworkSwitch::refusal(url); !why.empty()) {
    WebResult r;
    r.status = WebResult::Status::NetworkError;
    r.error = why;
    worker->deliver(std::move(r));
    return request;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(options.totalTimeoutMs > 0 ? options.totalTimeoutMs : 0);
  attr.userData = new std::shared_ptr<Worker>(worker);
  attr.onsuccess = Worker::finished;
  attr.onerror = Worker::finished;
  emscripten_fetch(&attr, url.c_str());
  return request;
}

WebRequest::~WebRequest() {
  // The browser finishes (or times out) the transfer on its own; its answer is then dropped.
  if (worker_) worker_->cancelled = true;
}

}  // namespace engine

// What both backends of WebRequest (web_request.cpp on the desktop, web_request_web.cpp in a
// page) share: the two ways to start a request and the loopback-only switch.
#include <atomic>

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/web_request.h"

namespace engine {

namespace {
std::atomic<bool> gLoopbackOnly{false};
}  // namespace

void WebRequest::setLoopbackOnly(bool on) { gLoopbackOnly.store(on); }
bool WebRequest::loopbackOnly() { return gLoopbackOnly.load(); }

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, MainThreadQueue& queue, WebRequestOptions options) {
  return start(url, queue, nullptr, options);
}

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, Behaviour& requester, WebRequestOptions options) {
  return start(url, requester.runtime().mainThread(), &requester, options);
}

}  // namespace engine

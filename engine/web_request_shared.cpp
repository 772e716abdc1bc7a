// What both backends of WebRequest (web_request.cpp on the desktop, web_request_web.cpp in a
// page) share: the two ways to start a request.

#include "engine/behaviour.h"
#include "engine/runtime.h"
#include "engine/web_request.h"

namespace engine {

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, MainThreadQueue& queue, WebRequestOptions options) {
  return start(url, queue, nullptr, options);
}

std::shared_ptr<WebRequest> WebRequest::get(const std::string& url, Behaviour& requester, WebRequestOptions options) {
  return start(url, requester.runtime().mainThread(), &requester, options);
}

}  // namespace engine

#pragma once
// The one switch every network path of the process goes through: web requests (and so the
// connectivity probe), the analytics upload, and anything added later. While it is on, only
// loopback addresses (127.0.0.0/8, ::1, localhost) are reached; anything else fails as a network
// error without a connection being opened. The headless harness turns it on for good, so tests,
// tools and autoplay never reach beyond this machine, whatever their options say.
//
//   if (auto why = engine::NetworkSwitch::refusal(url); !why.empty()) fail(why);
//   engine::NetworkSwitch::guardCurl(curl);   // desktop: also checked at each socket curl opens
//
// Safe from any thread.
#include <string>

namespace engine {

class NetworkSwitch {
 public:
  static void setLoopbackOnly(bool on);
  static bool loopbackOnly();
  /// Empty when `url` may be reached now; otherwise one line saying why not.
  static std::string refusal(const std::string& url);
#ifndef __EMSCRIPTEN__
  /// Makes a libcurl easy handle (a CURL*) honour the switch at every socket it opens, redirects
  /// and resolved names included; call before curl_easy_perform.
  static void guardCurl(void* curl);
#endif
};

}  // namespace engine

#pragma once
// Address checks shared by the web request backends.
#include <string>

namespace engine {

/// The host of an http(s) address is a loopback name (localhost) or literal (127.0.0.0/8, [::1]).
bool hostIsLoopback(const std::string& url);

/// An absolute http or https address with a host, and no spaces or control characters: what the
/// command line accepts for an address the game is to reach (--probe-url, --analytics-endpoint).
bool isHttpAddress(const std::string& url);

/// A path on the page's own server ("probe", "/probe"): no scheme, no host of its own. Only a
/// page can reach one; a desktop request refuses it.
bool isSameOriginPath(const std::string& url);

}  // namespace engine

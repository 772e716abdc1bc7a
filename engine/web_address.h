#pragma once
// Address checks shared by the web request backends.
#include <string>

namespace engine {

/// The host of an http(s) address is a loopback name (localhost) or literal (127.0.0.0/8, [::1]).
bool hostIsLoopback(const std::string& url);

}  // namespace engine

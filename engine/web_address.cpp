#include "engine/web_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace engine {

bool hostIsLoopback(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return false;
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.rfind("[::1]", 0) == 0) return true;
  std::string host = authority.substr(0, authority.find(':'));
  if (host == "localhost") return true;
  // An address literal in 127.0.0.0/8, not a name that merely starts like one.
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool isHttpAddress(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const size_t host = url.find("://") + 3;
  return host < url.size() && url[host] != '/' && url[host] != '?' && url[host] != '#';
}

bool isSameOriginPath(const std::string& url) {
  if (url.empty() || url.rfind("//", 0) == 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  // A scheme is letters before a colon that comes ahead of any slash, query or fragment.
  const size_t colon = url.find(':');
  return colon == std::string::npos || colon > url.find_first_of("/?#");
}

}  // namespace engine

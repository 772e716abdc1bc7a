/*
 * Judges an address by its text alone, without a name lookup: it cuts out the authority, strips
 * user info and port, then compares what is left.
 */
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

}  // namespace engine

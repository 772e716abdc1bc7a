// The switch at libcurl's sockets: a name that resolves beyond loopback, or a redirect there, is
// stopped where the socket would be opened.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "engine/curl_library.h"
#include "engine/network_switch.h"

namespace engine {

namespace {

bool isLoopback(const sockaddr* addr) {
  if (addr->sa_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (addr->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
  if (NetworkSwitch::loopbackOnly() && !isLoopback(&address->addr)) return CURL_SOCKET_BAD;
  return socket(address->family, address->socktype, address->protocol);
}

}  // namespace

// A handle exists only once libcurl is loaded.
void NetworkSwitch::guardCurl(void* curl) { curlLibrary()->setopt(static_cast<CURL*>(curl), CURLOPT_OPENSOCKETFUNCTION, openSocket); }

}  // namespace engine

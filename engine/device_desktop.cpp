// The device on a desktop system: /proc and sysconf for memory, the network interfaces for
// reachability, xdg-open for addresses. No vibrator: the window's shake stands in for it.
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/console.h"
#include "engine/device.h"

extern char** environ;

namespace engine {

bool Device::osOpenUrl(const std::string& url) {
  // The address starts with "http", so xdg-open cannot take it for an option.
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) {
    if (console_) console_->error(std::string("cannot start xdg-open: ") + std::strerror(err));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

int Device::osMemoryMB() const {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "MemTotal: %lld kB", &kb) == 1 && kb > 0) return static_cast<int>(kb / 1024);
  }
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

Reachability Device::osReachability() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::None;
  Reachability result = Reachability::None;
  for (ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    if (!ifa->ifa_addr) continue;
    int family = ifa->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = ifa->ifa_flags;
    if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
    result = Reachability::LocalNetwork;
    break;
  }
  freeifaddrs(list);
  return result;
}

void Device::osVibrate() {}

// A desktop's screen saver is the user's to set; the game leaves it alone.
void Device::osKeepAwake(bool) {}

}  // namespace engine

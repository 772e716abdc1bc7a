/*
 * Holds one process-wide atomic flag; while it is set, a URL whose host is not loopback gets a
 * refusal text, and otherwise the text is empty.
 */
#include "engine/network_switch.h"

#include <atomic>

#include "engine/web_address.h"

namespace engine {

namespace {
std::atomic<bool> gLoopbackOnly{false};
}  // namespace

void NetworkSwitch::setLoopbackOnly(bool on) { gLoopbackOnly.store(on); }
bool NetworkSwitch::loopbackOnly() { return gLoopbackOnly.load(); }

std::string NetworkSwitch::refusal(const std::string& url) {
  if (!loopbackOnly() || hostIsLoopback(url)) return "";
  return "only loopback addresses are reachable in this process";
}

}  // namespace engine

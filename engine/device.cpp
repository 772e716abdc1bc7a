/*
 * Supplies the platform-independent half of the device: an override, when set, wins over the os
 * hook that would otherwise answer. Opening an address goes through refusal(), which gives the
 * reason for turning it down or nothing; isOpenableUrl() and openUrl() share it, so they cannot
 * disagree. Only an accepted address reaches simulation or the system's handler, and it is
 * recorded once either has taken it.
 */
#include "engine/device.h"



#include "engine/console.h"

namespace engine {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isSchemeChar(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme of `url` (as written), empty when it does not start with one.
std::string_view schemeOf(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (size_t i = 0; i < colon; ++i)
    if (!isSchemeChar(url[i], i == 0)) return {};
  return url.substr(0, colon);
}

// Why openUrl refuses `url`, or nothing when it accepts it.
std::optional<std::string> refusal(std::string_view url) {
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    // Compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be negative and
    // count as a control character.
    if (u <= 0x20 || u == 0x7f) return "refused to open an address containing spaces or control characters";
  }
  std::string_view scheme = schemeOf(url);
  if (scheme.empty()) return "refused to open an address without a scheme; only http and https addresses are opened";
  std::string s = lower(scheme);
  if (s != "http" && s != "https")
    return "refused to open an address with scheme '" + std::string(scheme) + "'; only http and https addresses are opened";
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return "refused to open an " + s + " address without a host";
  // The search starts past the two slashes, and taking 2 off the position found makes it a length.
  // In "//me@h:80/x" the slash is at 9, so 7 characters, "me@h:80", remain; dropping the part
  // through '@' and the port leaves "h".
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  if (authority.starts_with('[')) {
    // A bracketed IPv6 host contains colons, so it ends at ']' instead; without one, host stays
    // empty and is refused below.
    if (size_t close = authority.find(']'); close != std::string_view::npos) host = authority.substr(1, close - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host.empty()) return "refused to open an " + s + " address without a host";
  return std::nullopt;
}

}  // namespace

const char* toString(Reachability r) {
  switch (r) {
    case Reachability::None:
      return "none";
    case Reachability::Carrier:
      return "carrier";
    case Reachability::LocalNetwork:
      return "lan";
  }
  return "none";
}

std::optional<Reachability> parseReachability(const std::string& s) {
  for (Reachability r : {Reachability::None, Reachability::Carrier, Reachability::LocalNetwork})
    if (s == toString(r)) return r;
  return std::nullopt;
}

int Device::memoryMB() const { return memoryOverride_ ? *memoryOverride_ : osMemoryMB(); }

Reachability Device::reachability() const { return reachOverride_ ? *reachOverride_ : osReachability(); }

void Device::setSleepTimeout(int value) {
  const bool wasAwake = sleepTimeout_ < 0;
  sleepTimeout_ = value;
  // Only a change of sign reaches the platform: from 0, setting -1 keeps the screen awake, -2 then
  // does nothing, and 30 lets it sleep again.
  if ((value < 0) != wasAwake) osKeepAwake(value < 0);
}

void Device::vibrate() {
  ++vibrations_;
  osVibrate();
  if (vibrationHook_) vibrationHook_();
}

std::chrono::system_clock::time_point Device::now() const { return std::chrono::system_clock::now() + clockOffset_; }

bool Device::isOpenableUrl(const std::string& url) { return !refusal(url); }

bool Device::openUrl(const std::string& url) {
  if (auto why = refusal(url)) {
    if (console_) console_->warning(*why);
    return false;
  }
  if (simulateOpen_) {
    opened_.push_back(url);
    return true;
  }
  if (!osOpenUrl(url)) return false;
  opened_.push_back(url);
  return true;
}

}  // namespace engine

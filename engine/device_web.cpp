// The device in a browser: the memory the browser reports, reachability from its online state
// and connection type, the vibration API where it exists, the screen wake lock, addresses opened
// in a new tab.
#include <emscripten/emscripten.h>

#include "engine/console.h"
#include "engine/device.h"

namespace engine {

namespace {

// navigator.deviceMemory is in GB and rounded (0.25 ... 8); browsers without it give nothing.
EM_JS(int, browserMemoryMB, (), {
  var gb = (typeof navigator !== 'undefined' && navigator.deviceMemory) || 0;
  return Math.round(gb * 1024);
});

// 0 offline, 1 carrier data, 2 any other network.
EM_JS(int, browserReachability, (), {
  if (typeof navigator === 'undefined' || !navigator.onLine) return 0;
  var c = navigator.connection;
  return c && c.type === 'cellular' ? 1 : 2;
});

EM_JS(void, browserVibrate, (int ms), {
  if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(ms);
});

// The page keeps a screen wake lock while asked and the tab shows (web/pre.js).
EM_JS(void, browserKeepAwake, (int on), {
  if (Module['vexlotWake']) Module['vexlotWake'](on);
});

// A new browsing context without a handle back to the game's page.
EM_JS(int, browserOpen, (const char* url), {
  var w = window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  return w === null ? 0 : 1;
});

}  // namespace

int Device::osMemoryMB() const { return browserMemoryMB(); }

Reachability Device::osReachability() const {
  switch (browserReachability()) {
    case 0:
      return Reachability::None;
    case 1:
      return Reachability::Carrier;
    default:
      return Reachability::LocalNetwork;
  }
}

bool Device::osOpenUrl(const std::string& url) {
  // With noopener the browser returns no window even when it opened one, so a null is no proof
  // of failure; a blocked pop-up is only worth a line.
  if (!browserOpen(url.c_str()) && console_) console_->log("device: the browser may have blocked opening " + url);
  return true;
}

void Device::osVibrate() { browserVibrate(40); }

void Device::osKeepAwake(bool on) { browserKeepAwake(on ? 1 : 0); }

}  // namespace engine

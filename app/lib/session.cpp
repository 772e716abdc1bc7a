/*
 * Applies the device overrides, then creates the analytics session and installs the ad network and
 * the consent sandbox, handing all three back in one Session.
 */
#include "app/lib/session.h"

#include "engine/device.h"
#include "engine/prefs.h"

namespace app {

Session buildSession(engine::Runtime& rt, const SessionOptions& o) {
  engine::Device& device = rt.device();
  if (o.memoryMB > 0) device.overrideMemoryMB(o.memoryMB);
  if (!o.network.empty()) device.overrideReachability(engine::parseReachability(o.network));
  device.setClockOffset(o.clockOffset);
  device.setSimulateOpen(o.simulateOpen);

  Session s;
  // Copied because the options are const; the session's own dataDir replaces whatever the caller
  // put there.
  AnalyticsOptions analytics = o.analytics;
  analytics.dataDir = o.dataDir;
  s.analytics = std::make_unique<AnalyticsSession>(analytics, rt.console());
  try {
    s.adNetwork = installAdNetwork(rt, o.ads);
  } catch (const std::exception& e) {
    throw GameFileError(e.what());
  }
  try {
    s.consent = installConsentSandbox(rt, o.dataDir, o.consent);
  } catch (const std::exception& e) {
    throw GameFileError(e.what());
  }
  return s;
}

}  // namespace app

#pragma once
// The composition root of a run: what the game, windowed or headless, and its autoplay both set
// up on a runtime whose console, preferences and device are in place, in one order:
//   1. the device's overrides (memory, reachability, clock, opening addresses),
//   2. analytics (the client and its store in the data folder),
//   3. the ad network,
//   4. the consent service.
// What the caller does around it (the log file, the data folder's lock, the window's overlays,
// the first scene) stays the caller's.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/lib/ad_network.h"
#include "app/lib/analytics_setup.h"
#include "app/lib/consent_setup.h"
#include "engine/runtime.h"

namespace app {

/// A game file (the ad network's config, the consent service's set-up) that cannot be used: the
/// programs' exit code 2. Store failures stay engine::StoreError.
struct GameFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SessionOptions {
  /// The folder of the analytics and consent stores.
  std::string dataDir;
  // ---- device overrides (0 or empty: the device's own)
  int memoryMB = 0;
  std::string network;  ///< "none", "carrier" or "lan"
  std::chrono::seconds clockOffset{0};
  /// Opening an address only notes it (headless runs never start a browser).
  bool simulateOpen = true;
  // ---- the SDKs
  AnalyticsOptions analytics;  ///< its dataDir is filled from the session's
  AdNetworkChoice ads;
  ConsentSettings consent;
};

/// What a session set up; the run keeps it for as long as the runtime runs.
struct Session {
  std::unique_ptr<AnalyticsSession> analytics;
  std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> adNetwork;
  std::shared_ptr<sdk::consent::sandbox::SandboxConsent> consent;
};

/// Sets up a run on rt in the order above. Throws GameFileError for a bad ad network config or
/// consent set-up. The analytics and consent stores are opened on those services' own threads,
/// so the run's first frame does not wait for them; neither stops a run when it cannot be had.
Session buildSession(engine::Runtime& rt, const SessionOptions& options);

}  // namespace app

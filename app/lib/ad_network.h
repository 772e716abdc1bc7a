#pragma once
// The ad network the executables install: the sandbox network, configured by a file (the assets'
// ads/sandbox.json unless --ads-config names another) and the --ads switch.
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"

namespace app {

struct AdNetworkChoice {
  /// Config file; empty: the assets' ads/sandbox.json.
  std::string configFile;
  /// "fill", "nofill", "flaky" or "off"; empty: the file as it is.
  std::string mode;
  /// A window shows the ads and the player closes them; headless, a full-screen ad closes itself
  /// once watched.
  bool window = false;
};

/// Reads the config and installs the sandbox network in rt. Throws
/// sdk::ads::sandbox::SandboxConfigError (naming the file and the place) when the config is bad;
/// nothing is installed then.
std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> installAdNetwork(engine::Runtime& rt, const AdNetworkChoice& choice);

/// A report of what the network showed since its last call: "1 interstitial, 1 rewarded video,
/// 2 banners, 1 medium rectangle" (full-screen ads that went on screen, banners that came on screen), or
/// "none".
std::function<std::string()> adsShownReport(std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> network);

}  // namespace app

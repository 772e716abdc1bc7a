#pragma once
// A headless runtime with the game's types, the sandbox ad network (scripted delivery unless a test
// asks for timed) and the real ad manager on a scene object, configured with the test units.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/admob_ads_manager.h"
#include "engine/harness.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"

namespace adstest {

using Lines = std::vector<std::string>;
namespace sb = sdk::ads::sandbox;

class AdmobTest : public ::testing::Test {
 protected:
  engine::Harness h;
  engine::Scene* scene = nullptr;
  std::shared_ptr<sb::SandboxAdNetwork> net;
  AdmobAdsManager* m = nullptr;

  void SetUp() override;
  void TearDown() override;

  /// The network knows "test/<format>" for each format; one MobileAds adapter ready, one not.
  static sb::SandboxConfig config();
  /// Installs the network and adds a manager (further JSON fields in `fields`), then runs the frame
  /// in which it starts the SDK.
  AdmobAdsManager& start(sb::SandboxConfig c = config(), sb::Delivery d = sb::Delivery::Scripted, const std::string& fields = "");
  /// A manager on a new object of the current scene (no frame is run).
  AdmobAdsManager& addManager(const std::string& fields = "");
  /// Releases every pending delivery and runs the next frame, where they reach the manager;
  /// repeated until nothing is pending.
  void deliver();
  /// start() and deliver(): the SDK reported ready and the start-up loads have completed.
  AdmobAdsManager& ready(sb::SandboxConfig c = config());
  void setOnline(bool online);
  /// Console lines written since the last call (or since SetUp).
  Lines lines();
};

}  // namespace adstest

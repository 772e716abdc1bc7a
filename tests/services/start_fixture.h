#pragma once
// The start scene's world: the game's real scenes, one data folder that outlives each launch (the
// game's preferences and the consent sandbox's store), and a harness per launch with the sandbox
// installed the way the game installs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/harness.h"
#include "sdk/ads/sandbox/sandbox_ad_network.h"
#include "sdk/consent/sandbox/sandbox_consent.h"
#include "services/ads_consent_first_controller.h"

namespace starttest {

/// The test device id the start scene lists in its consent request.
inline constexpr const char* kSceneTestDevice = "9A1C0E5B7D3F4A2E8C6B0D1F3E5A7C9B";

struct StartTest : ::testing::Test {
  std::filesystem::path data;
  std::unique_ptr<engine::Harness> h;
  std::shared_ptr<sdk::consent::sandbox::SandboxConsent> consent;
  /// The ad network of the current launch, installed as the game installs it.
  std::shared_ptr<sdk::ads::sandbox::SandboxAdNetwork> network;
  /// Options of the next launch's sandbox (its store path is filled in by launch()).
  sdk::consent::sandbox::SandboxOptions consentOptions;
  /// The device's reachability at the next launch.
  engine::Reachability reachability = engine::Reachability::LocalNetwork;
  /// The ad network of the next launch, as `--ads` names it: fill, nofill, flaky or off.
  std::string adsMode = "fill";
  /// Next launch: the start scene's ad manager is taken out before the scene's first frame.
  bool withoutAdManager = false;

  StartTest();
  ~StartTest() override;

  /// Starts the game afresh over the same data folder and loads the start scene.
  void launch();
  /// A launch that finds "ConsentAd" already stored as `value` (and "RemoveAds" as `removeAds`).
  void launchWithConsentAd(int value, int removeAds = 0);
  /// Lets the consent SDK deliver everything it has queued, then runs the frame that takes what
  /// it posted to the main thread.
  void settleSdk();

  engine::Runtime& rt() { return h->runtime(); }
  engine::Prefs& prefs() { return h->prefs(); }
  AdsConsentFirstController& controller();
  int scene() const;
  bool active(const std::string& path);
  void click(const std::string& path);
  std::vector<std::string> errors();
  /// Whether the console holds a line that is exactly `text`.
  bool logged(const std::string& text);
  /// Runs frames until the menu scene has loaded; returns the scaled seconds that took.
  double secondsUntilMenu(double maxSeconds = 20);
};

}  // namespace starttest

#pragma once
// A headless runtime with the game's types registered, an online device, an empty scene, and
// helpers to add the ad manager double and panels written as scene JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/harness.h"
#include "recording_mediation.h"

namespace adstest {

using Calls = std::vector<std::string>;

class PlacementTest : public ::testing::Test {
 protected:
  engine::Harness h;
  engine::Scene* scene = nullptr;

  void SetUp() override;

  /// The ad manager double on its own object of the scene; with `survive`, kept across loads like
  /// the real one.
  RecordingMediation& addManager(bool survive = false);
  /// Instantiates an OBJECT description (scene JSON) as a root of the scene.
  engine::Object& addObject(const std::string& json);
  /// A canvas holding an inactive panel "Panel" with a "Bar" (Slider) and a "Label" (Text), and a
  /// countdown behaviour of `type` on the panel wired to both, with further JSON fields `fields`
  /// ("\"IsInterstitial\": true"). Returns the panel.
  engine::Object& addCountdownPanel(const std::string& type, const std::string& fields = "");
  void setOnline(bool online);
  /// Runs frames until `o` is switched off; returns the simulated seconds that took, or a
  /// negative value when it stayed on for `limit` seconds.
  double secondsUntilOff(engine::Object& o, double limit = 20);
  /// Error lines written so far.
  std::vector<std::string> errors();
};

}  // namespace adstest

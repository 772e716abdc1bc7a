#pragma once
// The menu tests' world: the game's scenes and prefabs over a level folder of our own (40 copies
// of the first shipped level, the count the game ships, level i with a budget of
// firstLevelMoves() + i moves), a harness with every type registered, and a recording ad manager
// that can be put among the survivors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/harness.h"
#include "tests/ads/recording_mediation.h"

namespace menutest {

struct MenuTest : ::testing::Test {
  static constexpr int kLevels = 40;
  std::filesystem::path assets;
  engine::Harness h;

  MenuTest();
  ~MenuTest() override;
  /// Registers every engine and game type once per process.
  static void registerTypes();

  engine::Runtime& rt() { return h.runtime(); }
  /// The move budget of the first shipped level (level i of the fixture has this + i).
  int firstLevelMoves();
  engine::Prefs& prefs() { return h.prefs(); }
  /// An online device with a recording ad manager kept across loads; rewarded videos are ready.
  adstest::RecordingMediation& addAdManager();
  /// How many rewarded videos the ad manager was asked to show.
  static size_t rewardedShows(const adstest::RecordingMediation& ads);
  void loadMenu() { h.loadScene(1); }

  engine::Object& find(const std::string& path);
  bool active(const std::string& path) { return find(path).activeInHierarchy(); }
  std::string text(const std::string& path);
  /// "Canvas/LevelSelection/Viewport/Content/Level <i>" and its parts.
  static std::string button(int i);
  bool open(int i);            ///< open face on, lock cover off and clickable
  bool badge(int i) { return find(button(i) + "/BadgeHolder/NewBadge").activeSelf(); }
  bool marker(int i) { return find(button(i) + "/Marker").activeSelf(); }
  bool offer(int i) { return find(button(i) + "/WatchAd").activeSelf(); }
  float scrollValue();
  /// Clicks a UI button; fails the test when it is missing or inactive.
  void click(const std::string& path);
  /// Console lines written as errors since the last clear.
  std::vector<std::string> errors();

 private:
  static std::filesystem::path makeAssets();
};

}  // namespace menutest

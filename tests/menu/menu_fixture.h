#pragma once
// The menu tests' world: the game's scenes and prefabs over a level folder of our own (40 copies
// of the first shipped level, the count the game ships, level i with a budget of
// firstLevelMoves() + i moves), a harness with every type registered, and a recording ad manager
// that can be put among the survivors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/mediation_handler.h"
#include "engine/harness.h"

namespace menutest {

/// An ad manager double: scripted rewarded readiness; records the delegates it is handed and the
/// small banners it is asked to show.
class FakeMediation : public MediationHandler {
 public:
  bool rewardedReady = true;
  std::vector<RewardUserDelegate> rewarded;
  int smallBannerShows = 0;

  bool IsRewardedAdReady() override { return rewardedReady; }
  bool IsMediumBannerReady() override { return false; }
  bool IsSmallBannerReady() override { return false; }
  bool IsInterstitialAdReady() override { return false; }
  void LoadSmallBanner() override {}
  void LoadMediumBanner() override {}
  void LoadInterstitial() override {}
  void LoadRewardedVideo() override {}
  void ShowInterstitial() override {}
  void ShowSmallBanner(AdPosition) override { ++smallBannerShows; }
  void ShowMediumBanner(AdPosition) override {}
  void HideSmallBannerEvent() override {}
  void HideMediumBannerEvent() override {}
  void ShowRewardedVideo(RewardUserDelegate d) override { rewarded.push_back(std::move(d)); }
};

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
  /// An online device with a recording ad manager kept across loads.
  FakeMediation& addAdManager();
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

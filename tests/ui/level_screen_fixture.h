#pragma once
// The level scene as the player meets it: the shipped scene file in a headless harness on an
// online device (the loading panels depend on it), with a stand-in menu scene at build index 1 so
// the ways home can be seen to arrive.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/harness.h"
#include "engine/prefs.h"
#include "state/scene_index.h"

namespace uitest {

/// Names table cases by their `name` member ("37 to 38" -> "37_to_38").
struct ByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string out = info.param.name;
    for (char& c : out)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
  }
};

struct LevelScreen : ::testing::Test {
  std::filesystem::path stubDir;
  std::unique_ptr<engine::Harness> h;

  LevelScreen();
  ~LevelScreen() override;

  engine::Prefs& prefs() { return h->prefs(); }
  /// Stores `levelIndex` as "Level1", loads the level scene and runs its first frame.
  void startLevel(int levelIndex);
  /// Build index of the scene on screen.
  int sceneIndex() const;

  engine::Object& find(const std::string& path) const;
  bool active(const std::string& path) const { return find(path).activeInHierarchy(); }
  /// Shown text of the label at `path`.
  std::string text(const std::string& path) const;
  /// The car `id` of the level object for `levelIndex` (an object named `id` under "Cars").
  engine::Object& car(int levelIndex, const std::string& id) const;
  /// Taps the screen point over that car.
  void tapCar(int levelIndex, const std::string& id);
  /// Clicks a button through hit testing and fails the test when nothing is there to click.
  void click(const std::string& path);
  /// Error lines written since the console was last cleared.
  size_t errorLines() const;
};

}  // namespace uitest

#pragma once
// The parking lot as the gameplay tests drive it: the test scene (camera, manager, the shipped
// levels, no level screen) in the headless runtime, taps aimed at cars through the camera, and an
// optional minimal level screen (the real VexlotUiManager with just the wiring the puzzle uses).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/harness.h"
#include "gameplay/car_controller.h"
#include "gameplay/vexlot_level_manager.h"
#include "gameplay/vexlot_manager.h"
#include "ui/vexlot_ui_manager.h"

namespace gameplaytest {

class Lot : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Stores the level index and loads the test scene; with `screen`, a level screen is added.
  /// Runs the first frame, in which the level starts and its lot is built.
  void load(int levelIndex, bool screen = true);
  /// Loads a scene of `copies` level objects made from one level file given as text (level index i
  /// plays copy i), with a camera like the test scene's.
  void loadLevelText(const std::string& levelJson, int copies = 1, bool screen = true);
  /// Writes a file into the temporary folder and returns its absolute path.
  std::string writeTemp(const std::string& name, const std::string& text);

  /// The car object of the active level by id ("red"); fails the test when absent.
  engine::Object& car(const std::string& id);
  CarController& controller(const std::string& id) { return car(id).require<CarController>(); }
  /// Taps the screen point over the car's roof.
  void tapCar(const std::string& id);
  /// Taps the screen point over a world point.
  void tapWorld(engine::Vec3 world);
  /// Runs frames until the car has been switched off; false when it is still on after maxSeconds.
  bool waitGone(const std::string& id, double maxSeconds = 6);

  VexlotManager& manager() { return *VexlotManager::instance; }
  VexlotLevelManager& level() { return *VexlotLevelManager::instance; }
  VexlotUiManager& screen() { return *VexlotUiManager::instance; }
  engine::Object& screenPart(const std::string& name);
  /// The text of the screen's move counter.
  std::string moveText();
  size_t errorLines() const;
  /// Console lines equal to `text`, and lines that contain `fragment`.
  size_t linesExactly(const std::string& text) const { return h->console().count(text); }
  size_t linesMentioning(const std::string& fragment) const;

  std::unique_ptr<engine::Harness> h;
  std::string levelPath_;
  std::string tempDir_;

 private:
  void addScreen();
};

}  // namespace gameplaytest

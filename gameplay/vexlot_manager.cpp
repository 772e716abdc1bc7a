#include "gameplay/vexlot_manager.h"

#include <algorithm>
#include <string>

#include "engine/device.h"
#include "engine/input.h"
#include "engine/physics/ray.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "gameplay/car_controller.h"
#include "gameplay/level_screen.h"
#include "gameplay/vexlot_level_manager.h"
#include "state/constantss.h"
#include "state/level_progress.h"

engine::Ref<VexlotManager> VexlotManager::instance;

namespace {

constexpr const char* kCarTag = "Player";

std::vector<engine::Object*> activeCars(const engine::Runtime& rt) {
  std::vector<engine::Object*> cars;
  rt.forEachActiveObject([&](engine::Object& o) {
    if (o.compareTag(kCarTag)) cars.push_back(&o);
    return true;
  });
  return cars;
}

}  // namespace

void VexlotManager::onActivate() {
  // Resumes enable the manager again; the cars are counted only once per scene.
  if (countScheduled_) return;
  countScheduled_ = true;
  startRoutine(CarFind());
}

void VexlotManager::onStart() {
  instance = this;
  engine::Prefs& p = prefs();
  // A stored index outside the list (a damaged store) is brought into it, so the player always
  // gets a playable level.
  if (p.getInt(Constantss::kModeNo) == 0) activateLevel(levelIndexInRange(p, Constantss::kLevel1, Levels.size(), console()));
  if (p.getInt(Constantss::kModeNo) == 1) activateLevel(levelIndexInRange(p, Constantss::kLevel2, Levels.size(), console()));
}

void VexlotManager::activateLevel(int32_t levelIndex) {
  if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= Levels.size())
    throw engine::SetupError("level index " + std::to_string(levelIndex) + " is outside the level list (" +
                             std::to_string(Levels.size()) + " levels)");
  Levels[static_cast<size_t>(levelIndex)]->setActive(true);
  for (engine::Object* car : activeCars(runtime())) startingCars_.emplace_back(car);
}

engine::Routine VexlotManager::CarFind() {
  co_await engine::wait(kCountDelay);
  // The cars the level started with: those seen at level activation (gone or not) and any active
  // now that were not there then.
  std::vector<engine::Ref<engine::Object>> cars = startingCars_;
  for (engine::Object* car : activeCars(runtime())) {
    bool known = std::any_of(cars.begin(), cars.end(), [car](const engine::Ref<engine::Object>& r) { return r == car; });
    if (!known) cars.emplace_back(car);
  }
  TotalNumberCars = static_cast<int32_t>(cars.size());
  // Every car may have left before the count; then no later exit would complete the level.
  if (TotalNumberCars > 0 && CarCounter >= TotalNumberCars) startCompletion();
}

int32_t VexlotManager::carsLeft() const {
  const int32_t started = std::max(TotalNumberCars, static_cast<int32_t>(startingCars_.size()));
  return std::max(0, started - CarCounter);
}

void VexlotManager::onUpdate() {
  if (!input().pointerDown()) return;
  if (failed_ || won_) return;
  engine::RayHit hit;
  if (!engine::raycastFromScreen(runtime(), input().downPosition(), hit)) return;
  auto* car = hit.object->get<CarController>();
  if (!car) return;

  car->setEnabled(true);
  BoolMoving = true;
  if (prefs().getString(Constantss::kVibration) == Constantss::kVibrationOn) device().vibrate();
  if (prefs().getInt(Constantss::kLevel1) == 0 && CarCounter == 1)
    LevelScreen::current->tutorialHand().child(1).setActive(false);

  VexlotLevelManager& level = *VexlotLevelManager::instance;
  level.MoveToComplete -= 1;
  LevelScreen::current->movesLabel().setText(std::to_string(level.MoveToComplete));
  if (level.MoveToComplete == 0) {
    failed_ = true;
    LevelScreen::current->KR_LevelFailed();
  }
}

void VexlotManager::CompleteCheck() {
  ++CarCounter;
  if (prefs().getInt(Constantss::kLevel1) == 0 && CarCounter == 1) {
    engine::Object& hand = LevelScreen::current->tutorialHand();
    hand.child(0).setActive(false);
    hand.child(1).setActive(true);
    log("chala");
  }
  if (CarCounter == TotalNumberCars) startCompletion();
}

namespace {
// How far from the board's centre the confetti may burst (x, z) and stay in view.
constexpr engine::Vec2 kConfettiReach{4.0f, 7.0f};
}  // namespace

void VexlotManager::startCompletion() {
  if (failed_ || won_) return;
  won_ = true;
  engine::Object& confetti = *VexlotLevelManager::instance->ParticleConfetti;
  // Over the board, above the spot where the last car drove out.
  const engine::Vec3 at = confetti.transform().position();
  confetti.transform().setPosition({std::clamp(lastExitPoint.x, -kConfettiReach.x, kConfettiReach.x), at.y,
                                    std::clamp(lastExitPoint.z, -kConfettiReach.y, kConfettiReach.y)});
  confetti.setActive(true);
  startRoutine(Complete());
}

engine::Routine VexlotManager::Complete() {
  co_await engine::wait(kCompleteDelay);
  LevelScreen::current->KR_LevelComplete();
}

void registerVexlotManager(engine::TypeRegistry& registry) {
  registry.add<VexlotManager>("VexlotManager")
      .field("CarCounter", &VexlotManager::CarCounter)
      .field("TotalNumberCars", &VexlotManager::TotalNumberCars)
      .field("Levels", &VexlotManager::Levels)
      .field("GamePlayMusic", &VexlotManager::GamePlayMusic)
      .method("CompleteCheck", &VexlotManager::CompleteCheck);
}

#pragma once
// `VexlotManager`: the level scene's single manager. Activates the level object the saved state
// asks for, turns each tap on a car into a car start and a spent move, counts the level's cars and
// the cars that have left, and starts the completion sequence when the last car is out.
// It sits on the scene object the level screen knows as `GameManager`.
#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class TypeRegistry;
}

class VexlotManager : public engine::Behaviour {
 public:
  /// The manager of the current level scene; set before its first frame.
  static engine::Ref<VexlotManager> instance;

  // ---- fields, in the editor's order
  /// Cars that have left the level, counted by CompleteCheck.
  int32_t CarCounter = 0;
  /// Cars the level started with: 0 until the count, taken once per level scene 2 s (scaled)
  /// after the manager's first activation. Cars that left and were switched off before the count
  /// are counted too; a resume does not count again. When every car has already left by the
  /// count, the completion sequence starts then.
  int32_t TotalNumberCars = 0;
  /// The level objects, by level index. All inactive in the scene; the manager activates one.
  std::vector<engine::Ref<engine::Object>> Levels;
  /// The level music object; the level screen switches it off when the level is complete.
  engine::Ref<engine::Object> GamePlayMusic;
  /// The shared start flag of the cars: raised by every tap on a car, cleared by a car that
  /// reaches the end of its path or finishes its reverse. Not an editor field.
  bool BoolMoving = false;
  /// Where the latest car was when it left (world), recorded by its controller: the confetti
  /// bursts over the lot there.
  engine::Vec3 lastExitPoint{0, 0, 0};

  /// Called once for every car that leaves through an exit. Counts it; at level index 0 the first
  /// exit swaps the tutorial hints ("chala"); when the count reaches TotalNumberCars the level's
  /// confetti starts and KR_LevelComplete follows 2 s (scaled) later. After a failure the level no
  /// longer completes.
  void CompleteCheck();

  /// True once this manager has called KR_LevelFailed: from then on taps are not taken and the
  /// level does not complete.
  bool levelFailed() const { return failed_; }
  /// True once the last car is out and the completion sequence has started; taps are not taken.
  bool levelWon() const { return won_; }
  /// The cars the level started with that have not been counted out yet (before the count at
  /// 2 s: those seen when the level was activated).
  int32_t carsLeft() const;

  /// First activation: the 2-second car count starts (once per manager).
  void onActivate() override;
  /// Publishes `instance`, then activates `Levels["Level1"]` when "ModeNo" is 0, or
  /// `Levels["Level2"]` when "ModeNo" is 1. An index outside `Levels` is a set-up error.
  void onStart() override;
  /// Tap handling while enabled: the camera ray through a pointer-down hits a collider whose own
  /// object carries a CarController: that controller is enabled, BoolMoving raised, the device
  /// vibrates when "Vibration" is exactly "VibrationOn", at level index 0 with one car out the
  /// second hint is hidden, one move is spent and shown, and the move that leaves exactly 0 fails
  /// the level at once.
  void onUpdate() override;

  static constexpr double kCountDelay = 2.0;
  static constexpr double kCompleteDelay = 2.0;

 private:
  engine::Routine CarFind();
  engine::Routine Complete();
  void activateLevel(int32_t levelIndex);
  /// Confetti now, KR_LevelComplete 2 s later; once, and never after a failure.
  void startCompletion();

  bool countScheduled_ = false;
  bool failed_ = false;
  bool won_ = false;
  /// Cars active right after the level object was activated; the count includes those gone since.
  std::vector<engine::Ref<engine::Object>> startingCars_;
};

/// Registers "VexlotManager" with its editor fields and "CompleteCheck".
void registerVexlotManager(engine::TypeRegistry& registry);

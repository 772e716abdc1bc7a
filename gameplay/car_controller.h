#pragma once
// `CarController`: the behaviour on every car of a puzzle level. It waits parked until a tap
// enables it, drives the car forward along its fixed path of waypoints once the shared start flag
// `VexlotManager::BoolMoving` is raised, turns into a reverse back down the same waypoints when
// the car runs into another car, puts the car back on its parking spot when the reverse is done,
// and when the car leaves through an exit object winds the car's sound down, reports the exit to
// `VexlotManager::CompleteCheck` and switches the car off 0.3 s (scaled) later.
//
// A car object: tagged "Player", this controller (disabled in the scene), an AudioSource, a Body
// with a solid collider on the car's own object, the car body as child 0 with an Animator and at
// least six children (drive effects at 4 and 5), optionally a "CarFront" trigger child.
// Missing pieces are set-up errors reported by the engine for the operation that met them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "lot/level_desc.h"

namespace engine {
class AudioSource;
class TypeRegistry;
struct AudioClip;
}  // namespace engine

class CarController final : public engine::Behaviour {
 public:
  // ---- fields, in declaration order
  /// Parent of the waypoints: its children in child order; the first is where a forward run starts.
  engine::Ref<engine::Object> path;
  /// World units per second, forward and in reverse.
  float speed = 5;
  /// Per-frame slerp factor is rotationSpeed x frame time.
  float rotationSpeed = CarRules::kRotationSpeed;
  /// Indicator hidden when the probe sees an obstacle other than a car, shown while reversing.
  engine::Ref<engine::Object> pointingArrow;
  /// The children of `path`, read once when the controller first starts; positions read live.
  std::vector<engine::Ref<engine::Object>> waypoints;
  /// Forward: the waypoint being driven to. Reverse: the waypoint being backed to.
  int32_t currentWaypointIndex = 0;
  /// The parking spot: world pose when the controller first started.
  engine::Vec3 startingPosition{0, 0, 0};
  engine::Quat startingRotation{1, 0, 0, 0};
  bool isMovingForward = false;
  bool isMovingBackward = false;
  /// At the end of the path or gone through an exit; reset to the spot at the next BoolMoving.
  bool isStopped = false;
  /// [0] the drive clip, [1] the hit clip.
  std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
  /// The AudioSource on the car's own object, looked up at every enable.
  engine::Ref<engine::AudioSource> audioSource;
  /// Seconds of the pitch wind-down after an exit.
  float pitchDecreaseInterval = 1;
  /// Pitch at which the wind-down ends; never assigned (not an editor field).
  float targetPitch = 0;
  /// Length of the forward probe in world units.
  float raycastDistance = 5;
  /// True: `pointingArrow` is never touched (and may be unset).
  bool Arrow = false;
  /// True while the controller is enabled; contact-begin reactions need it.
  bool ScriptBool = false;

  /// First start: records the parking pose, then GetWaypoints.
  void onStart() override;
  /// Every enable: looks up `audioSource`, raises ScriptBool.
  void onActivate() override;
  /// Every disable (also the car switched off): stops the controller's routines, clears ScriptBool.
  void onDeactivate() override;
  /// Forward probe, motion (forward or reverse), then the start gate on BoolMoving.
  void onUpdate() override;
  /// Another car ("Player") while enabled: hit clip, reverse start, the other's PingPongMovement on.
  void onContactBegin(const engine::Contact& contact) override;
  /// A "CarFront" trigger while enabled: "merlo", hit clip, reverse start, the nearest
  /// PingPongFront at or above the trigger on.
  void onTriggerEnter(const engine::Contact& contact) override;
  /// The first ended contact with a "Finish" object, the car tagged "Player", in any state: pitch
  /// wind-down, EndPoint, then CompleteCheck on the manager. A car that touches a second gate in
  /// the 0.3 s before it is switched off has already left: it is counted once.
  void onContactEnd(const engine::Contact& contact) override;

  // ---- operations (public for tools and tests; the engine drives them)
  void GetWaypoints();
  void StartMovingForward();
  void StartMovingBackward();
  void ResetCar();
  void MoveCarForward();
  void MoveCarBackward();

  static constexpr float kArriveDistance = CarRules::kArriveDistance;
  static constexpr double kExitDelay = CarRules::kExitDelay;
  /// Seconds a car takes to fade out after its exit gate, within its exit run: gone before it
  /// reaches the HUD above the lot's top road.
  static constexpr double kExitFade = kExitDelay / 2;

 private:
  engine::Routine EndPoint();
  engine::Routine FadeOut();
  engine::Routine DecreasePitchOverTime();
  engine::Object& carBody() const;
  void playClip(size_t index);
  void setDriveEffects(bool on);
  engine::Vec3 waypointPosition(int32_t index) const;
  /// The probe's line on seeing a car: "Car encountered an obstacle at waypoint <index>".
  void logObstacle() const;
  bool exited_ = false;
};

/// Registers "CarController" with its editor fields.
void registerCarController(engine::TypeRegistry& registry);

/*
 * Drives a car along the children of its path object, backs it up after a hit and takes it out of
 * play once it leaves the exit. onUpdate moves the car by the isMovingForward, isMovingBackward
 * and isStopped flags, while the contact callbacks turn a run round or end it.
 * currentWaypointIndex is the waypoint being approached in either direction. BoolMoving on the
 * VexlotManager instance starts a run, and both ends of a run clear it. onStart has to come before
 * a run, since it fills the waypoints and records the pose that ResetCar restores.
 */
#include "gameplay/car_controller.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/contact.h"
#include "engine/physics/ray.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/shape.h"
#include "gameplay/ping_pong_front.h"
#include "gameplay/ping_pong_movement.h"
#include "gameplay/vexlot_manager.h"

namespace {
constexpr const char* kCarTag = "Player";
constexpr const char* kFrontTag = "CarFront";
constexpr const char* kExitTag = "Finish";
constexpr size_t kDriveClip = 0;
constexpr size_t kHitClip = 1;
constexpr size_t kDriveEffectA = 4;
constexpr size_t kDriveEffectB = 5;
}  // namespace

void CarController::onStart() {
  startingPosition = transform().position();
  startingRotation = transform().rotation();
  GetWaypoints();
}

void CarController::onActivate() {
  audioSource = object().get<engine::AudioSource>();
  // The hit callbacks do nothing while this is false; onContactEnd does not look at it.
  ScriptBool = true;
}

void CarController::onDeactivate() {
  // FadeOut loops without an exit of its own, so it runs until it is stopped from outside, as
  // here.
  stopAllRoutines();
  ScriptBool = false;
}

void CarController::GetWaypoints() {
  engine::Object& parent = *path;
  // Replaces whatever the list held. Child order is driving order, and children added to the path
  // later are not picked up.
  waypoints.assign(parent.childCount(), {});
  for (size_t i = 0; i < waypoints.size(); ++i) waypoints[i] = &parent.child(i);
}

void CarController::onUpdate() {
  // 1. forward probe: solid colliders only; the car's own box contains the origin and is skipped.
  engine::RayQuery solidOnly;
  solidOnly.hitTriggers = false;
  engine::RayHit hit;
  if (engine::raycast(runtime(), transform().position(), transform().forward(), raycastDistance, hit, solidOnly)) {
    if (hit.object->compareTag(kCarTag))
      logObstacle();
    else if (!Arrow)
      pointingArrow->setActive(false);
  }

  // 2. motion
  if (isMovingForward) {
    MoveCarForward();
    carBody().require<engine::Animator>().setEnabled(false);
  } else if (isMovingBackward) {
    MoveCarBackward();
    if (!Arrow) pointingArrow->setActive(true);
    setDriveEffects(false);
  }

  // 3. start gate
  if (!VexlotManager::instance->BoolMoving) return;
  // A run that reached the end of the path spends one update going back to the starting pose.
  // ResetCar clears isStopped, so the next update with BoolMoving still set starts a new run.
  if (isStopped) {
    ResetCar();
    return;
  }
  // Passes once per run, because StartMovingForward sets isMovingForward; the drive clip is
  // therefore not restarted every frame.
  if (!isMovingForward && !isMovingBackward) {
    StartMovingForward();
    setDriveEffects(true);
    playClip(kDriveClip);
  }
}

void CarController::logObstacle() const {
  // Written every frame the probe sees a car: built in place rather than as a string.
  constexpr std::string_view kLine = "Car encountered an obstacle at waypoint ";
  // 12 spare characters hold any 32-bit index: the longest, -2147483648, takes 11. to_chars adds
  // no terminator, so the length comes from its end pointer.
  char line[kLine.size() + 12];
  std::memcpy(line, kLine.data(), kLine.size());
  char* end = std::to_chars(line + kLine.size(), line + sizeof line, currentWaypointIndex).ptr;
  log(std::string_view(line, static_cast<size_t>(end - line)));
}

void CarController::StartMovingForward() {
  isMovingBackward = false;
  isStopped = false;
  currentWaypointIndex = 0;
  // Throws SetupError on an empty path, before isMovingForward is set. Otherwise the car stands on
  // waypoint 0, so the first MoveCarForward only steps the index to 1.
  transform().setPosition(waypointPosition(0));
  transform().setRotation(startingRotation);
  isMovingForward = true;
}

void CarController::StartMovingBackward() {
  isMovingForward = false;
  isMovingBackward = true;
  isStopped = false;
  // Turns back to the waypoint last passed: a car hit on its way to 3 backs to 2, then 1, then 0.
  // Hit on its way to 0 it gets -1, which MoveCarBackward takes as the end of the way back.
  --currentWaypointIndex;
}

void CarController::ResetCar() {
  isMovingBackward = false;
  isStopped = false;
  currentWaypointIndex = 0;
  transform().setPosition(startingPosition);
  transform().setRotation(startingRotation);
  isMovingForward = false;
}

void CarController::MoveCarForward() {
  // Must precede waypointPosition, which throws for an index equal to the size. With three
  // waypoints the run ends at index 3.
  if (currentWaypointIndex >= static_cast<int32_t>(waypoints.size())) {
    VexlotManager::instance->BoolMoving = false;
    isMovingForward = false;
    isStopped = true;
    return;
  }
  engine::Transform& t = transform();
  const engine::Vec3 target = waypointPosition(currentWaypointIndex);
  const engine::Vec3 offset = target - t.position();
  // Arrival uses up the frame without moving, and returning here keeps lookRotation from getting a
  // near-zero direction.
  if (glm::length(offset) < kArriveDistance) {
    ++currentWaypointIndex;
    return;
  }
  const float dt = deltaTime();
  // Turns by a share of the remaining angle, not a fixed step: rotationSpeed 5 at dt 0.02 closes a
  // tenth of it each frame.
  t.setRotation(engine::slerpClamped(t.rotation(), engine::lookRotation(offset), rotationSpeed * dt));
  t.setPosition(engine::moveTowards(t.position(), target, speed * dt));
}

void CarController::MoveCarBackward() {
  if (currentWaypointIndex < 0) {
    isMovingBackward = false;
    carBody().require<engine::Animator>().setEnabled(true);
    // Needed before onUpdate reaches its start gate: both motion flags are false by then, so a
    // BoolMoving still true would start the car again in the same update.
    VexlotManager::instance->BoolMoving = false;
    setEnabled(false);
    ResetCar();
    return;
  }
  engine::Transform& t = transform();
  const engine::Vec3 target = waypointPosition(currentWaypointIndex);
  const engine::Vec3 offset = target - t.position();
  if (glm::length(offset) < kArriveDistance) {
    --currentWaypointIndex;
    return;
  }
  const float dt = deltaTime();
  // Nose away from the target: the car backs towards it.
  t.setRotation(engine::slerpClamped(t.rotation(), engine::lookRotation(-offset), rotationSpeed * dt));
  t.setPosition(engine::moveTowards(t.position(), target, speed * dt));
}

void CarController::onContactBegin(const engine::Contact& contact) {
  if (!ScriptBool || !contact.other().compareTag(kCarTag)) return;
  playClip(kHitClip);
  StartMovingBackward();
  if (auto* nudge = contact.other().get<PingPongMovement>()) nudge->setEnabled(true);
}

void CarController::onTriggerEnter(const engine::Contact& contact) {
  if (!ScriptBool || !contact.other().compareTag(kFrontTag)) return;
  log("merlo");
  playClip(kHitClip);
  StartMovingBackward();
  // The tagged front is a part of the other car, so the component is looked up through its
  // parents; onContactBegin finds its own on the object hit.
  if (auto* nudge = contact.other().getInParents<PingPongFront>()) nudge->setEnabled(true);
}

void CarController::onContactEnd(const engine::Contact& contact) {
  if (exited_ || !contact.other().compareTag(kExitTag) || !object().compareTag(kCarTag)) return;
  // Keeps a second end of contact with an exit from starting the routines and CompleteCheck again.
  exited_ = true;
  startRoutine(DecreasePitchOverTime());
  startRoutine(EndPoint());
  startRoutine(FadeOut());
  // Stored before CompleteCheck so the new point is already in place during that call.
  VexlotManager::instance->lastExitPoint = transform().position();
  VexlotManager::instance->CompleteCheck();
}

engine::Routine CarController::EndPoint() {
  co_await engine::wait(kExitDelay);
  // Until the delay is over the car keeps driving along its path while it fades.
  isMovingForward = false;
  isStopped = true;
  object().setActive(false);
}

engine::Routine CarController::FadeOut() {
  // Every painted part of the body with its own opacity; the car's collider and run are untouched.
  std::vector<std::pair<engine::Shape*, float>> parts;
  // The lambda receives itself as an argument because it cannot name itself to recurse.
  auto collect = [&](auto& self, engine::Object& o) -> void {
    if (auto* s = o.get<engine::Shape>()) parts.emplace_back(s, s->color.a);
    for (auto& c : o.children()) self(self, *c);
  };
  collect(collect, carBody());
  // Set every frame after the updates until the car is switched off, so a hit's light-up of the
  // body cannot bring it back.
  for (double elapsed = 0;;) {
    elapsed += deltaTime();
    const float left = 1.0f - static_cast<float>(std::min(elapsed / kExitFade, 1.0));
    // Scales the opacity noted at the start, so the fade does not compound: a part at 0.8 is at
    // 0.4 halfway through.
    for (auto& [shape, alpha] : parts) shape->color.a = alpha * left;
    co_await engine::nextFrame();
  }
}

engine::Routine CarController::DecreasePitchOverTime() {
  const float startPitch = audioSource->pitch;
  float elapsed = 0;
  // An interval of zero or less skips the loop, and with it the division, and goes straight to
  // targetPitch.
  while (elapsed < pitchDecreaseInterval) {
    audioSource->pitch = engine::lerpClamped(startPitch, targetPitch, elapsed / pitchDecreaseInterval);
    elapsed += deltaTime();
    co_await engine::nextFrame();
  }
  // The last pass ran with elapsed still below the interval, so the exact target is set here.
  audioSource->pitch = targetPitch;
}

engine::Object& CarController::carBody() const { return object().child(0); }

void CarController::playClip(size_t index) {
  // Driving and hits need at least two clips. Both share one source, so a hit replaces the drive
  // clip.
  if (index >= audioClips.size())
    throw engine::SetupError("audioClips has no entry " + std::to_string(index) + " (" + std::to_string(audioClips.size()) +
                             " clips)");
  engine::AudioSource& source = *audioSource;
  source.clip = audioClips[index];
  source.play();
}

void CarController::setDriveEffects(bool on) {
  engine::Object& body = carBody();
  // The body, child 0 of the car, needs at least six children for these two indices.
  body.child(kDriveEffectA).setActive(on);
  body.child(kDriveEffectB).setActive(on);
}

engine::Vec3 CarController::waypointPosition(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= waypoints.size())
    throw engine::SetupError("waypoint " + std::to_string(index) + " is outside the path (" + std::to_string(waypoints.size()) +
                             " waypoints)");
  // Read from the object on each call, so a waypoint that moves during a run is followed.
  return waypoints[static_cast<size_t>(index)]->transform().position();
}

void registerCarController(engine::TypeRegistry& registry) {
  // onStart overwrites waypoints, startingPosition and startingRotation, and onActivate overwrites
  // audioSource and ScriptBool, so values given to these fields beforehand do not last.
  registry.add<CarController>("CarController")
      .field("path", &CarController::path)
      .field("speed", &CarController::speed)
      .field("rotationSpeed", &CarController::rotationSpeed)
      .field("pointingArrow", &CarController::pointingArrow)
      .field("waypoints", &CarController::waypoints)
      .field("currentWaypointIndex", &CarController::currentWaypointIndex)
      .field("startingPosition", &CarController::startingPosition)
      .field("startingRotation", &CarController::startingRotation)
      .field("isMovingForward", &CarController::isMovingForward)
      .field("isMovingBackward", &CarController::isMovingBackward)
      .field("isStopped", &CarController::isStopped)
      .field("audioClips", &CarController::audioClips)
      .field("audioSource", &CarController::audioSource)
      .field("pitchDecreaseInterval", &CarController::pitchDecreaseInterval)
      .field("raycastDistance", &CarController::raycastDistance)
      .field("Arrow", &CarController::Arrow)
      .field("ScriptBool", &CarController::ScriptBool);
}

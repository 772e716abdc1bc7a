/*
 * Sells a hint and marks a car that can leave, driven by phase_. A press pays with coins or asks
 * for a video; payment or reward goes through grant(), which enters Waiting and tries at once to
 * show a car. onUpdate() repeats that try each frame until the model names one, then times the
 * mark and ends it. endHint() is the one way back that clears the mark, its car index and the paid
 * flag together. Nothing is offered until findLot() has built the lot model.
 */
#include "ui/level_hint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/device.h"
#include "engine/physics/camera.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/runtime.h"
#include "engine/scene_loader.h"
#include "engine/shape.h"
#include "engine/ui/text.h"
#include "gameplay/car_controller.h"
#include "gameplay/level_content.h"
#include "gameplay/vexlot_manager.h"
#include "sdk/analytics/studio.h"
#include "state/constantss.h"
#include "state/level_progress.h"
#include "ui/vexlot_ui_manager.h"

namespace {

using nlohmann::json;

constexpr const char* kVideoLabel = "VIDEO";
constexpr const char* kMarkColor = "#ffd23f";
constexpr const char* kMarkEdge = "#1c2030";
/// A parked car this far from its spot has been pushed (a nudge) and is in motion.
constexpr float kOffSpot = 0.02f;
// The outline: bars this far outside the car's body and this thick; its pulse.
constexpr float kOutlineGap = 0.12f;
constexpr float kOutlineBar = 0.14f;
constexpr double kPulsePeriod = 0.8;
constexpr float kPulseGrowth = 0.1f;
// The route: an arrow every so far along the car's run, from just ahead of its nose to its gate.
constexpr float kArrowStep = 0.9f;
constexpr float kArrowWidth = 0.5f;
constexpr float kArrowLength = 0.55f;
constexpr float kEdge = 0.08f;
// The mark's sizes are for a lot seen as close as the first level's (this many world units from
// the screen's top to its bottom); a lot framed from further off gets them grown to match, so the
// mark reads as well on thirty cars as on three.
constexpr float kReferenceView = 15.0f;
constexpr size_t kMaxArrows = 48;

// A yellow piece on a dark edge, so it reads on the asphalt, on lanes and on yellow cars alike.
json markShapes(const char* kind, float width, float length, float edge) {
  // The dark piece is larger by `edge` in total, so half of it shows on each side: 0.04 for an
  // edge of 0.08.
  return json::array({{{"type", "Shape"}, {"kind", kind}, {"size", json::array({width + edge, 0, length + edge})},
                       {"color", kMarkEdge}, {"castShadow", false}},
                      {{"type", "Shape"}, {"kind", kind}, {"size", json::array({width, 0.01f, length})},
                       {"color", kMarkColor}, {"castShadow", false}}});
}

json quad(float x, float z, float width, float length, float edge) {
  return {{"name", "Bar"}, {"position", json::array({x, 0, z})}, {"components", markShapes("quad", width, length, edge)}};
}

// Degrees from the +z axis towards +x: a forward of (0, 1) gives 0 and (1, 0) gives 90.
float headingOf(engine::Vec2 forward) { return glm::degrees(std::atan2(forward.x, forward.y)); }

// The entry of the run whose body centre comes closest to its exit gate's centre: the route is
// drawn up to there. A run that never leaves is drawn whole.
size_t routeEnd(const lot::CarSweep& sweep, const std::vector<LevelExit>& exits) {
  if (!sweep.leaves() || sweep.gateEnter < 0) return sweep.bodies.size() - 1;
  const engine::Vec2 gate = exits[static_cast<size_t>(sweep.gate)].at;
  const size_t stop = sweep.gateLeave >= 0 ? static_cast<size_t>(sweep.gateLeave) : sweep.bodies.size() - 1;
  // Walks on from the gate while the next body is nearer. With gateEnter 10 and distances 2.0,
  // 1.1, 0.3, 0.6 from there on, it stops at entry 12.
  size_t last = static_cast<size_t>(sweep.gateEnter);
  while (last < stop &&
         glm::distance(sweep.bodies[last + 1].centre, gate) < glm::distance(sweep.bodies[last].centre, gate))
    ++last;
  return last;
}

// The outline round a car's spot, over the roofs (so the cars beside it do not hide it), and the
// arrows of its run up to its exit gate, in the lot's space; sizes times `scale`.
json markJson(const LevelCar& car, const lot::CarSweep& sweep, const std::vector<LevelExit>& exits, float scale) {
  const float gap = kOutlineGap * scale, bar = kOutlineBar * scale, edge = kEdge * scale;
  // Distances from the car's centre to the middle line of the bars. A car 2 wide at scale 1 gives
  // 1 + 0.12 + 0.07 = 1.19, so the bar spans 1.12 to 1.26.
  const float w = car.size.x / 2 + gap + bar / 2, l = car.size.y / 2 + gap + bar / 2;
  // Both pairs of bars reach the outer corners, so they overlap there and leave no notch.
  const float across = car.size.x + 2 * (gap + bar), along = car.size.y + 2 * gap;
  json bars = json::array({quad(-w, 0, bar, along + 2 * bar, edge), quad(w, 0, bar, along + 2 * bar, edge),
                           quad(0, l, across, bar, edge), quad(0, -l, across, bar, edge)});
  json outline = {{"name", "Outline"},
                  {"position", json::array({car.spot.x, LevelMeasures::kCarHeight + 0.05f, car.spot.y})},
                  {"rotation", json::array({0, car.heading, 0})},
                  {"children", std::move(bars)}};

  json arrows = json::array();
  const size_t last = routeEnd(sweep, exits);
  // Distance along the path at which the next arrow is due. A car 4 long at scale 1 gets its
  // arrows at about 2.5, 3.4, 4.3 and so on, each at the first sweep entry that reaches the mark.
  float travelled = 0, next = car.size.y / 2 + 0.5f * scale;
  for (size_t i = 1; i <= last && arrows.size() < kMaxArrows; ++i) {
    travelled += glm::distance(sweep.bodies[i].centre, sweep.bodies[i - 1].centre);
    if (travelled < next) continue;
    next += kArrowStep * scale;
    const lot::OrientedRect& b = sweep.bodies[i];
    arrows.push_back({{"name", std::to_string(arrows.size())},
                      {"position", json::array({b.centre.x, 0.04f, b.centre.y})},
                      {"rotation", json::array({0, headingOf(b.forward), 0})},
                      {"components", markShapes("arrow", kArrowWidth * scale, kArrowLength * scale, edge)}});
  }
  return {{"name", "Hint"}, {"children", json::array({std::move(outline), {{"name", "Route"}, {"children", std::move(arrows)}}})}};
}

// How much the mark grows on the lot as the main camera frames it.
float markScale(engine::Runtime& rt) {
  const engine::Camera* camera = engine::Camera::main(rt);
  if (!camera) return 1;
  // The height of ground in view for a camera looking straight down. At height 20 with a 60 degree
  // field of view it is about 23.1, which gives a scale of 1.54; nearer views stay at 1.
  const float view = 2 * camera->object().transform().position().y * std::tan(glm::radians(camera->fieldOfView) / 2);
  return std::max(1.0f, view / kReferenceView);
}

lot::OrientedRect bodyNow(const LevelCar& car, const engine::Transform& t) {
  const engine::Vec3 p = t.position(), f = t.forward();
  engine::Vec2 forward(f.x, f.z);
  // A forward axis with almost no horizontal part cannot be normalized, so the parked heading
  // stands in.
  forward = glm::length(forward) > engine::kNearZero ? glm::normalize(forward) : lot::headingForward(car.heading);
  return {{p.x, p.z}, car.size * 0.5f, {forward.y, -forward.x}, forward};
}

}  // namespace

bool LevelHint::findLot() {
  // The model doubles as the mark of success: until it exists onUpdate() searches again each
  // frame, and afterwards the cached lot is kept.
  if (lot_.model) return true;
  auto* content = runtime().findObjectOfType<LevelContent>();
  if (!content || !content->level()) return false;
  engine::Object* lotObject = content->object().find("Lot");
  if (!lotObject) return false;
  lot_.lotObject = lotObject;
  lot_.level = content->level();
  lot_.model = std::make_unique<lot::LotModel>(*lot_.level);
  // cars, controllers and now_ follow the order of level->cars, missing objects included as null.
  // The model's car number indexes all of them, so no entry may be skipped.
  for (const LevelCar& car : lot_.level->cars) {
    engine::Object* o = lotObject->find("Cars/" + car.id);
    lot_.cars.emplace_back(o);
    lot_.controllers.emplace_back(o ? o->get<CarController>() : nullptr);
  }
  now_.resize(lot_.cars.size());
  return true;
}

bool LevelHint::levelOver() const {
  // No manager counts as over, so a hint is neither sold nor kept without one.
  const VexlotManager* manager = VexlotManager::instance.get();
  if (!manager || manager->levelWon() || manager->levelFailed()) return true;
  const VexlotUiManager* screen = VexlotUiManager::instance.get();
  return screen && (screen->hasCompleted() || screen->hasFailed());
}

bool LevelHint::paused() const {
  const VexlotManager* manager = VexlotManager::instance.get();
  return !manager || !manager->enabled() || runtime().timeScale() == 0;
}

// Refills now_ and returns it, so a later call overwrites what an earlier reference shows.
const std::vector<lot::CarNow>& LevelHint::carsNow() {
  for (size_t i = 0; i < lot_.cars.size(); ++i) {
    lot::CarNow& c = now_[i];
    engine::Object* o = lot_.cars[i].get();
    // The entries are reused, so a body left from an earlier frame must go; only a moving car gets
    // one.
    c.body.reset();
    if (!o || !o->activeInHierarchy()) {
      c.state = lot::CarState::Gone;
      continue;
    }
    const LevelCar& car = lot_.level->cars[i];
    const lot::OrientedRect body = bodyNow(car, o->transform());
    // An enabled controller means the car has been tapped, even if it has not moved yet.
    const bool tapped = lot_.controllers[i] && lot_.controllers[i]->enabled();
    // The dot product allows a turn of about 0.8 degrees. A car pushed 0.03 off its spot counts as
    // moving though it was never tapped.
    const bool onSpot = glm::distance(body.centre, car.spot) <= kOffSpot &&
                        glm::dot(body.forward, lot::headingForward(car.heading)) > 0.9999f;
    c.state = tapped || !onSpot ? lot::CarState::Moving : lot::CarState::Parked;
    if (c.state == lot::CarState::Moving) c.body = body;
  }
  return now_;
}

bool LevelHint::anyParked() {
  for (const lot::CarNow& c : carsNow())
    if (c.state == lot::CarState::Parked) return true;
  return false;
}

engine::Object* LevelHint::markedCar() const {
  return phase_ == Phase::Showing && marked_ >= 0 ? lot_.cars[static_cast<size_t>(marked_)].get() : nullptr;
}

void LevelHint::onUpdate() {
  if (!lotSearched_ || !lot_.model) lotSearched_ = findLot();
  refreshButton();
  if (levelOver()) {
    // Only a hint paid with coins and not yet shown is refunded. This must come before endHint(),
    // which clears paid_ and leaves Waiting, so the next frame does not refund again.
    if (phase_ == Phase::Waiting && paid_) showBalance(addCoins(prefs(), kPrice));
    endHint();
    return;
  }
  // A pause stops both the search for a car and the mark's countdown.
  if (paused()) return;
  if (phase_ == Phase::Waiting) tryShow();
  if (phase_ != Phase::Showing) return;
  shownFor_ += deltaTime();
  // Once the marked car is tapped or pushed it is no longer Parked, and the mark goes before its
  // time is up.
  if (shownFor_ >= kShowSeconds || carsNow()[static_cast<size_t>(marked_)].state != lot::CarState::Parked) {
    endHint();
    return;
  }
  pulse();
}

void LevelHint::OnHintBtn() {
  playClick();
  if (!lot_.model || levelOver() || paused()) return;
  if (phase_ == Phase::Waiting || phase_ == Phase::Showing) return;
  // Unscaled time, so the gap does not depend on the game's time scale. Once it has passed, a
  // press may pay or ask again even if no reward came.
  if (phase_ == Phase::VideoAsked && runtime().time().unscaledTime - videoAskedAt_ < kVideoPressGap) return;
  // Checked before any payment: with no parked car left there is nothing a hint could name.
  if (!anyParked()) return;
  engine::Prefs& p = prefs();
  if (p.getInt(Constantss::kTotalCash) >= kPrice) {
    showBalance(addCoins(p, -kPrice));
    // Set before grant(), since the hint may have to wait and onUpdate() refunds by this flag.
    paid_ = true;
    grant();
    return;
  }
  mediation = runtime().findObjectOfType<MediationHandler>();
  if (mediation && device().online() && mediation->IsRewardedAdReady()) {
    // The phase is set before the call, so a reward delivered during it is not overwritten by
    // VideoAsked.
    phase_ = Phase::VideoAsked;
    videoAskedAt_ = runtime().time().unscaledTime;
    mediation->ShowRewardedVideo(RewardUserDelegate(*this, &LevelHint::HintReward));
    return;
  }
  phase_ = Phase::Idle;
  noVideoNotice->setActive(true);
  // A repeated press restarts the notice's full time instead of letting the earlier timer hide it
  // early.
  cancelInvoke("hideNotice");
  invoke(&LevelHint::hideNotice, kNoticeSeconds, "hideNotice");
}

void LevelHint::HintReward() {
  // A reward is dropped when the level is over or a hint is already under way. A pause does not
  // drop it: the hint stays in Waiting and tryShow() picks it up later.
  if (!lot_.model || levelOver() || phase_ == Phase::Waiting || phase_ == Phase::Showing) return;
  paid_ = false;
  grant();
}

void LevelHint::grant() {
  // Waiting comes first, so that when no car can be named now, onUpdate() keeps trying.
  phase_ = Phase::Waiting;
  tryShow();
}

void LevelHint::tryShow() {
  if (paused()) return;
  // A negative number means that no car can be named at present.
  const int car = lot_.model->hintCar(carsNow());
  if (car >= 0) show(car);
}

void LevelHint::show(int car) {
  phase_ = Phase::Showing;
  marked_ = car;
  shownFor_ = 0;
  const auto index = static_cast<size_t>(car);
  engine::SceneLoader loader(runtime());
  // The mark is created under the lot object because its positions are in the lot's space.
  mark_ = &loader.instantiateJson(markJson(lot_.level->cars[index], lot_.model->sweep(car), lot_.level->exits, markScale(runtime())), "hint", lot_.lotObject->scene(),
                                  lot_.lotObject.get());
  // Recorded here and not at payment, so a hint refunded while waiting is not counted.
  sdk::analytics::studio()->record({"hints", {{"level", int64_t{prefs().getInt(Constantss::kLevel1)}}}});
}

void LevelHint::endHint() {
  // Works with no mark too, as onUpdate() calls this on every frame after the level is over.
  if (mark_) runtime().destroy(*mark_);
  mark_ = {};
  marked_ = -1;
  phase_ = Phase::Idle;
  paid_ = false;
}

void LevelHint::pulse() {
  engine::Object* outline = mark_ ? mark_->find("Outline") : nullptr;
  if (!outline) return;
  // Runs from 0 to 1 and starts at 0.5. At 0.2 s it is 1, for scale 1.1 and full brightness; at
  // 0.6 s it is 0, for scale 1 and brightness 0.75.
  const double wave = 0.5 + 0.5 * std::sin(2 * M_PI * shownFor_ / kPulsePeriod);
  const float s = 1 + kPulseGrowth * static_cast<float>(wave);
  outline->transform().setLocalScale({s, 1, s});
  const float bright = 0.75f + 0.25f * static_cast<float>(wave);
  for (auto& bar : outline->children())
    if (auto* shape = bar->get<engine::Shape>()) shape->color = {bright, bright * 0.82f, bright * 0.25f, 1};
}

void LevelHint::hideNotice() { noVideoNotice->setActive(false); }

void LevelHint::refreshButton() {
  const bool offered = lot_.model && !levelOver() && !paused();
  // This runs every frame, so the button and its price are touched only when they change.
  if (hintBtn->activeSelf() != offered) hintBtn->setActive(offered);
  if (!offered) return;
  // Uses the same test as OnHintBtn(), so the label matches what a press would do: 100 coins show
  // the price, 99 show the video label.
  const std::string price =
      prefs().getInt(Constantss::kTotalCash) >= kPrice ? coinLabel(kPrice) : std::string(kVideoLabel);
  if (hintPrice->text() != price) hintPrice->setText(price);
}

void LevelHint::showBalance(int32_t balance) {
  // Changes only the text; the stored balance was already updated by addCoins().
  if (VexlotUiManager::instance) VexlotUiManager::instance->coinText->setText(coinLabel(balance));
}

void LevelHint::playClick() { btnClickSound->require<engine::AudioSource>().play(); }

void registerLevelHint(engine::TypeRegistry& registry) {
  registry.add<LevelHint>("LevelHint")
      .field("hintBtn", &LevelHint::hintBtn)
      .field("hintPrice", &LevelHint::hintPrice)
      .field("noVideoNotice", &LevelHint::noVideoNotice)
      .field("btnClickSound", &LevelHint::btnClickSound)
      .method("OnHintBtn", &LevelHint::OnHintBtn)
      .method("HintReward", &LevelHint::HintReward);
}

#pragma once
// `LevelHint`: the level screen's hint. A press of its button buys a hint for 100 coins (the
// balance "TotalCash"), or, with fewer coins, offers a rewarded video that pays one. The hint marks
// one parked car that can leave the lot right now, with a pulsing outline on its spot and arrows
// along its route to its exit, until that car is tapped or 5 s (scaled) have passed. While no
// parked car can leave (cars still moving across the free cars' roads) the hint waits until one
// can. It never spends a move, and it is not offered once the level is won or failed, nor while
// the game is paused. Each hint shown is counted for the studio: a row of its "hints" table with
// the level index ("level"), through the studio's channel beside the analytics SDK
// (sdk/analytics/studio.h), not as an analytics event.
//
// The answer comes from the lot model (lot/lot_model.h) of the level object the level manager
// activated, built once when its lot exists, and the cars as they stand: switched off (gone),
// tapped or off their spots (moving), or parked.
//
// Scene wiring: on an object active for the whole level scene (the canvas), with the button, its
// price label, the notice shown when no video is ready and the click sound.
#include <cstdint>
#include <memory>
#include <vector>

#include "ads/mediation_handler.h"
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "lot/lot_model.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine
class CarController;

class LevelHint : public engine::Behaviour {
 public:
  // ---- editor fields
  engine::Ref<engine::Object> hintBtn;        ///< the hint button; shown while a hint can be had
  engine::Ref<engine::Text> hintPrice;        ///< on the button: "100 $", or "VIDEO" with fewer coins
  engine::Ref<engine::Object> noVideoNotice;  ///< shown for 2 s when a video is asked for and none is ready
  engine::Ref<engine::Object> btnClickSound;  ///< carries the AudioSource of the button click
  /// The ad manager, looked up among the loaded scene objects at each press that asks for a video.
  engine::Ref<MediationHandler> mediation;

  /// Builds the lot model once the level's lot exists; shows or hides the button and its price;
  /// ends a hint when the level is over, its car was tapped or its time is up; places a waiting
  /// hint as soon as a parked car can leave.
  void onUpdate() override;

  /// The hint button: click sound, then, while a hint is offered and none is waiting or shown:
  /// with at least 100 coins, 100 coins are spent and the hint placed (or left waiting); with
  /// fewer, a rewarded video is shown when one is ready (its reward places the hint), otherwise
  /// the notice says no video is ready and nothing else happens. A press while a hint waits or is
  /// shown, or within 1 s (real time) of asking for a video, does nothing. With no parked car
  /// left to point at, a press does nothing.
  void OnHintBtn();
  /// The reward of the hint's video: a free hint, unless the level is over or a hint is already
  /// waiting or shown.
  void HintReward();

  enum class Phase {
    Idle,        ///< no hint
    VideoAsked,  ///< a video was asked for; its reward places the hint
    Waiting,     ///< a hint is owed and waits for a parked car that can leave
    Showing,     ///< a car is marked
  };
  Phase phase() const { return phase_; }
  /// The car marked now; null when none.
  engine::Object* markedCar() const;
  /// The mark's object (outline and route) while a car is marked.
  engine::Object* mark() const { return mark_.get(); }

  static constexpr int32_t kPrice = 100;
  static constexpr double kShowSeconds = 5;
  static constexpr double kNoticeSeconds = 2;
  /// Presses this close (real seconds) after asking for a video count as the same press.
  static constexpr double kVideoPressGap = 1;

 private:
  /// The level's cars: their objects and controllers, in the level's car order.
  struct LiveLot {
    engine::Ref<engine::Object> lotObject;
    const LevelDesc* level = nullptr;
    std::unique_ptr<lot::LotModel> model;
    std::vector<engine::Ref<engine::Object>> cars;
    std::vector<engine::Ref<CarController>> controllers;
  };

  bool findLot();
  bool levelOver() const;
  bool paused() const;
  /// The lot as it stands now, one entry per car.
  const std::vector<lot::CarNow>& carsNow();
  bool anyParked();
  void grant();
  void tryShow();
  void show(int car);
  void endHint();
  void hideNotice();
  void pulse();
  void refreshButton();
  /// The level screen's coin label.
  void showBalance(int32_t balance);
  void playClick();

  LiveLot lot_;
  bool lotSearched_ = false;
  std::vector<lot::CarNow> now_;
  Phase phase_ = Phase::Idle;
  /// The hint waiting now was paid in coins (given back if the level ends before it is shown).
  bool paid_ = false;
  double videoAskedAt_ = 0;
  int marked_ = -1;
  double shownFor_ = 0;
  engine::Ref<engine::Object> mark_;
};

/// Registers "LevelHint" with its fields and the methods OnHintBtn and HintReward.
void registerLevelHint(engine::TypeRegistry& registry);

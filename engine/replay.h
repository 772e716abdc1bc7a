#pragma once
// Replays: timed pointer actions read from a JSON file, driven by simulated time, so the window
// and the headless runtime play the same file to the same state (demos, golden screenshots).
//
// File: a list of actions, or { "actions": [ ... ] }. Each action has "at" (seconds of unscaled
// simulated time since the runtime started) and one of
//   "tap": [x, y]          a tap at a point in canvas units (origin bottom-left) of the first
//                          active Canvas, mapped to the screen when it is due
//   "tapScreen": [x, y]    a tap at a point in the runtime's screen pixels (origin bottom-left)
//   "click": "Canvas/Next" a tap at the centre of that UI object's rectangle on screen
// An action is delivered in the first frame whose time reaches "at", as a pointer down and up in
// that frame. Actions run in file order (sorted by "at", ties keep file order). Any other key, in
// an action or beside "actions", makes the file broken: it is refused at load, naming the action.
// An action that cannot be played when it is due (a click on an object that is not there) breaks
// the replay too: failure() says which, and the run stops with the bad-replay exit code.
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace engine {

class Harness;
class Runtime;

class ReplayError : public std::runtime_error {
 public:
  explicit ReplayError(const std::string& what) : std::runtime_error(what) {}
};

struct ReplayAction {
  enum class Kind { Tap, TapScreen, Click } kind = Kind::Tap;
  double at = 0;
  size_t index = 0;  ///< its place in the file, for messages
  Vec2 point{0, 0};
  std::string path;
};

class Replay {
 public:
  /// The latest time an action may have: a week of game time.
  static constexpr double kMaxReplaySeconds = 7.0 * 24 * 3600;
  Replay() = default;
  /// Reads a replay file. Throws ReplayError naming the file and the entry at fault.
  static Replay load(const std::string& path);
  /// Reads a replay from parsed JSON; `label` names it in errors.
  static Replay parse(const nlohmann::json& json, const std::string& label);

  /// Queues, as pointer events for rt's next frame, every action not yet delivered that is due by
  /// the time of that frame. Call it before each Runtime::step. A click on a missing or inactive
  /// object, or a canvas tap without a canvas, writes one console error line, is skipped, and
  /// sets failure() (the first such action's).
  void apply(Runtime& rt);
  void apply(Harness& h);

  /// Empty while every action due so far could be played; otherwise one line naming the file,
  /// the action (its place in the file and its time) and what was wrong.
  const std::string& failure() const { return failure_; }

  const std::vector<ReplayAction>& actions() const { return actions_; }
  /// Every action was delivered.
  bool finished() const { return next_ >= actions_.size(); }
  /// Time of the last action, 0 when there is none.
  double duration() const { return actions_.empty() ? 0 : actions_.back().at; }

 private:
  std::vector<ReplayAction> actions_;
  size_t next_ = 0;
  std::string label_;
  std::string failure_;
  void fail(Runtime& rt, const ReplayAction& a, const std::string& why);
};

}  // namespace engine

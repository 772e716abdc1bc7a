#pragma once
// `vexlot --headless --autoplay`: plays every shipped level through the game's real flow, the
// way a player would: the menu's Play (or the level's button in level selection), the level
// scene, the solver's taps on the cars, the complete screen, Next back to the menu, and on to
// the next level. Without a menu scene, each level is started directly in the level scene.
// The last level lies beyond the level advance (which stops at index 38): it is opened by the
// menu's rewarded unlock, through the watch-video buttons and a watched video; when no video can
// be shown (no fill, ads off) autoplay grants the reward the way a watched video does.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/harness.h"

namespace levels {

struct AutoplayOptions {
  /// Level indices to play, from `first`, `count` of them (all from first when negative).
  int first = 0;
  int count = -1;
  /// What the ad network showed since the last call ("1 interstitial, 2 banners"), added to each
  /// level's line; unset: no ad report.
  std::function<std::string()> adsShown;
  /// Clicks the ad network has recorded so far; set: the summary says how many of autoplay's taps,
  /// all meant for the game, reached an ad instead.
  std::function<int()> adClicks;
  /// Probability that a tap goes to a car that is still blocked (see TapPlayOptions::mistakes). A
  /// level that fails is restarted (from its failed screen, or from the pause screen when a car
  /// stalled); after kMaxAttempts - 1 failures it is
  /// played without mistakes.
  double mistakes = 0;
  uint64_t seed = 1;
  /// One session of a returning player: start at the level the saved state holds (not `first`),
  /// and play at most `count` levels of it.
  bool resume = false;
  /// Fails in a row (over levels) after which the player gives up and the session ends, the
  /// level left unfinished; 0: never (a level is retried as above). A session that ends so is no
  /// failed run.
  int patience = 0;
  static constexpr int kMaxAttempts = 6;
};

/// Plays the levels in `harness` (its saved state is the player's: use a fresh one; the game's
/// types are registered first), writing a
/// progress line per level and a summary to `out`. Returns 0 when every level was completed,
/// 1 when one was not (the run stops there).
int runAutoplay(engine::Harness& harness, std::ostream& out, const AutoplayOptions& options = {});

}  // namespace levels

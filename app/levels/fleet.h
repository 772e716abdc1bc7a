#pragma once
// `vexlot-levels fleet`: simulated players, each the real game run headless on its own data folder
// over simulated days, uploading into ClickHouse; then every install's store and ClickHouse are
// checked to agree row for row (distinct rows per install).
//
// A player has a skill (how often a tap goes to a car that is still blocked: the game's
// --mistakes), a patience (fails in a row before giving up for the day: --patience), a number
// of levels per session, and a chance to come back the next day that falls with each fail of the
// day before; once a player does not come back, the player is gone. Day 0 is the install; day d
// runs the game with its clock d days on (--clock-offset). Players of one day run in parallel.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace levels {

struct FleetOptions {
  int players = 50;
  /// Days after the install day (day 0): days 0..days are played.
  int days = 7;
  /// ClickHouse's HTTP addresses; players upload to them in turn.
  std::vector<std::string> clickhouse;
  uint64_t seed = 1;
  /// The players' data folders go here (player-0001, ...); empty: a new temporary folder.
  std::string dir;
  /// The game; empty: `vexlot` next to this tool's folder.
  std::string game;
  /// Most levels a player plays in one session (each player's own number is drawn from 2 up to
  /// this, or is this when it is below 2).
  int levelsPerSession = 4;
  /// Players run at once; 0: the machine's cores.
  int jobs = 0;
  /// A shell command run after each day, with VEXLOT_FLEET_DAY set (tests kill and restart
  /// servers there).
  std::string afterDay;
  /// How long the final upload of what is left in the stores may take, per player.
  int drainSeconds = 120;
};

/// What a fleet did.
struct FleetResult {
  int sessions = 0;
  int64_t localEvents = 0, localStudio = 0;    ///< studio rows: hints, ad revenue
  int64_t remoteEvents = 0, remoteStudio = 0;
  int installs = 0;
  int mismatched = 0;  ///< installs whose store and ClickHouse disagree
  double wallSeconds = 0, drainSeconds = 0;
};

/// Runs the fleet, writing a progress line to `err` and the figures to `out`. Throws
/// std::runtime_error when it cannot start (no game, no folder).
FleetResult runFleet(const FleetOptions& options, std::ostream& out, std::ostream& err);

}  // namespace levels

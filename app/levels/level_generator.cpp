#include "app/levels/level_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "lot/blocking_graph.h"
#include "lot/car_sweep.h"
#include "app/levels/level_check.h"
#include "app/levels/level_writer.h"
#include "app/levels/gate_fit.h"

namespace levels {

namespace {

using engine::Vec2;

// Row patterns the generator picks from, north to south.
const char* const kPatterns[] = {"BAB",     "BBA",     "ABB",     "BABB",    "BBAB",   "BBAA",   "BABAB",  "BBABB",
                                 "BABBA",   "ABBAB",   "BBABBA",  "BABBAB",  "ABBABB", "BBAABB", "BABABB", "BBABAB",
                                 "BBABBAB", "BABBABB", "BBABABB", "BABABAB", "BBBABBB"};

int capacityOf(const LotGrid& g) { return static_cast<int>(g.slots.size()); }

// A lot fits when it has room for the cars plus a few empty places (at least kMinEmpty, or a
// third of the cars), but not more than twice the cars plus kMaxExtra.
constexpr int kMinColumns = 5, kMinEmpty = 3, kMaxExtra = 8;

LotLayout chooseLayout(const GenerateOptions& o, std::mt19937& rng) {
  std::vector<LotLayout> fits;
  for (const char* p : kPatterns)
    for (int columns = kMinColumns; columns <= kMaxColumns; ++columns) {
      LotLayout l;
      l.setRows(p);
      l.columns = columns;
      const int capacity = capacityOf(buildLotGrid(l));
      if (capacity >= o.cars + std::max(kMinEmpty, o.cars / 3) && capacity <= 2 * o.cars + kMaxExtra) fits.push_back(l);
    }
  if (fits.empty()) {
    LotLayout l;
    l.setRows("BBABBAB");
    return l;
  }
  return fits[std::uniform_int_distribution<size_t>(0, fits.size() - 1)(rng)];
}

std::string trimmed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// The generator's view of the lot: each option as a car with its run, the parked footprints
// (one per place and heading), and which footprints each option's run meets.
struct OptionModel {
  std::vector<LevelCar> cars;
  std::vector<lot::CarSweep> sweeps;
  std::vector<bool> usable;
  std::vector<int> footprintOf;             // per option
  std::vector<std::vector<int>> meetsList;  // per option: footprints its run meets
  std::vector<std::vector<char>> meets;     // [option][footprint]
  std::vector<std::vector<int>> metBy;      // per footprint: options whose run meets it
  size_t footprints = 0;
};

// Sweep bodies in runs of this many, each run with its bounds, for quick rejection.
constexpr size_t kChunk = 16;

struct ChunkedSweep {
  std::vector<Vec2> lo, hi;
};

ChunkedSweep chunk(const lot::CarSweep& s) {
  ChunkedSweep c;
  for (size_t i = 1; i < s.bodies.size(); i += kChunk) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (size_t k = i; k < std::min(s.bodies.size(), i + kChunk); ++k) {
      lo = glm::min(glm::min(lo, s.bodies[k].boundsMin()), s.fronts[k].boundsMin());
      hi = glm::max(glm::max(hi, s.bodies[k].boundsMax()), s.fronts[k].boundsMax());
    }
    c.lo.push_back(lo);
    c.hi.push_back(hi);
  }
  return c;
}

bool mayMeet(const ChunkedSweep& c, const lot::OrientedRect& r) {
  const Vec2 lo = r.boundsMin() - Vec2(lot::kBlockMargin), hi = r.boundsMax() + Vec2(lot::kBlockMargin);
  for (size_t i = 0; i < c.lo.size(); ++i)
    if (!(c.hi[i].x <= lo.x || c.lo[i].x >= hi.x || c.hi[i].y <= lo.y || c.lo[i].y >= hi.y)) return true;
  return false;
}

OptionModel modelOptions(const LotGrid& grid) {
  OptionModel m;
  const size_t n = grid.options.size();
  std::vector<std::pair<int, float>> keys;  // (slot, heading) per footprint
  std::vector<lot::OrientedRect> bodies, fronts;
  std::vector<int> footprintSlot;
  for (const CarOption& o : grid.options) {
    LevelCar car;
    car.id = grid.slots[static_cast<size_t>(o.slot)].name;
    car.spot = grid.slots[static_cast<size_t>(o.slot)].centre;
    car.heading = o.heading;
    car.path = o.path;
    m.cars.push_back(car);
    m.sweeps.push_back(lot::sweepCar(car, grid.exits));
    // A run counted out by a gate it only grazes on its way is no way out.
    m.usable.push_back(m.sweeps.back().leaves() && lot::strayAfterExit(m.sweeps.back(), grid.exits) < 0);
    auto key = std::make_pair(o.slot, o.heading);
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) {
      keys.push_back(key);
      bodies.push_back(lot::parkedBody(car));
      fronts.push_back(lot::parkedFront(car));
      footprintSlot.push_back(o.slot);
      it = keys.end() - 1;
    }
    m.footprintOf.push_back(static_cast<int>(it - keys.begin()));
  }
  m.footprints = keys.size();
  m.meets.assign(n, std::vector<char>(m.footprints, 0));
  m.meetsList.resize(n);
  m.metBy.resize(m.footprints);
  for (size_t o = 0; o < n; ++o) {
    if (!m.usable[o]) continue;
    const ChunkedSweep c = chunk(m.sweeps[o]);
    for (size_t f = 0; f < m.footprints; ++f) {
      if (footprintSlot[f] == grid.options[o].slot) continue;
      const bool hit = (mayMeet(c, bodies[f]) || mayMeet(c, fronts[f])) && lot::runMeetsCar(m.sweeps[o], bodies[f], fronts[f], lot::kBlockMargin);
      if (!hit) continue;
      m.meets[o][f] = 1;
      m.meetsList[o].push_back(static_cast<int>(f));
      m.metBy[f].push_back(static_cast<int>(o));
    }
  }
  return m;
}

// How buildOnce scores each car it could place next (the highest is placed). Every score starts
// from noise in 0..kNoise, so builds from one seed differ; the terms steer towards the targets.
struct Score {
  static constexpr float kNoise = 2.0f;
  /// A car that lengthens the chain while it is short of its target...
  static constexpr float kRaiseChain = 2.0f;
  /// ...more so the fewer cars are left to lengthen it.
  static constexpr float kRaiseChainUrgency = 6.0f;
  /// A car that lengthens a chain already long enough.
  static constexpr float kChainTooLong = 6.0f;
  /// While too many cars are free: per free car it blocks, rising by kBlockFreeLate towards the
  /// last car; and a late car blocking none loses kBlockNoneLate.
  static constexpr float kBlockFree = 1.5f;
  static constexpr float kBlockFreeLate = 3.0f;
  static constexpr float kBlockNoneLate = 2.0f;
  /// Per free car short of the target.
  static constexpr float kTooFewFree = 1.5f;
  /// Per parked car its run meets, times the difficulty.
  static constexpr float kMeetsPerDifficulty = 0.3f;
  /// How far a build's own lean (-1..1) favours cars that turn, and crosswise cars.
  static constexpr float kLean = 0.6f;
};

// What a finished build costs (the cheapest is kept): cars it could not place, and its distance
// from the chain and free-car targets.
struct Cost {
  static constexpr int kCarNotPlaced = 100;
  static constexpr int kChainOff = 2;
  static constexpr int kFreeOff = 3;
};

struct Build {
  std::vector<int> options;  // placed options, in placing order (the reverse of leaving)
  int chain = 0;
  int free = 0;
  int cost = 0;
};

Build buildOnce(const LotGrid& grid, const OptionModel& m, int cars, int chainTarget, int freeTarget, float difficulty,
                std::mt19937& rng) {
  std::uniform_real_distribution<float> noise(0.0f, Score::kNoise);
  const size_t n = grid.options.size();
  std::vector<char> slotUsed(grid.slots.size(), 0), runBlocked(n, 0);
  std::vector<std::vector<int>> placedMeeting(m.footprints);  // placed cars whose run meets a footprint
  std::vector<int> up, blockedBy;
  Build b;
  int maxUp = 0, freeNow = 0;
  // Each build leans its own way: more turns, more straight runs, more crosswise cars.
  const float turnBias = noise(rng) - Score::kNoise / 2, crossBias = noise(rng) - Score::kNoise / 2;
  for (int step = 0; step < cars; ++step) {
    const int remaining = cars - step;
    const int needRaise = chainTarget - maxUp;
    int best = -1;
    float bestScore = -1e9f;
    for (size_t o = 0; o < n; ++o) {
      const CarOption& opt = grid.options[o];
      if (!m.usable[o] || runBlocked[o] || slotUsed[static_cast<size_t>(opt.slot)]) continue;
      int newUp = 1, freed = 0;
      const std::vector<int>& blocks = placedMeeting[static_cast<size_t>(m.footprintOf[o])];
      for (int i : blocks) {
        newUp = std::max(newUp, up[static_cast<size_t>(i)] + 1);
        if (blockedBy[static_cast<size_t>(i)] == 0) ++freed;
      }
      float s = noise(rng);
      if (newUp > maxUp) {
        if (needRaise > 0)
          s += Score::kRaiseChain + Score::kRaiseChainUrgency * static_cast<float>(needRaise) / static_cast<float>(remaining);
        else
          s -= Score::kChainTooLong;
      }
      const int freeAfter = freeNow - freed + 1;
      const float late = static_cast<float>(step) / static_cast<float>(cars);
      if (freeAfter > freeTarget)
        s += (Score::kBlockFree + Score::kBlockFreeLate * late) * static_cast<float>(freed) - (freed == 0 ? Score::kBlockNoneLate * late : 0.0f);
      if (freeAfter < freeTarget) s -= Score::kTooFewFree * static_cast<float>(freeTarget - freeAfter);
      s += Score::kMeetsPerDifficulty * difficulty * static_cast<float>(blocks.size());
      if (opt.turns) s += Score::kLean * turnBias;
      if (grid.slots[static_cast<size_t>(opt.slot)].crosswise) s += Score::kLean * crossBias;
      if (s > bestScore) {
        bestScore = s;
        best = static_cast<int>(o);
      }
    }
    if (best < 0) break;
    const size_t chosen = static_cast<size_t>(best);
    int newUp = 1;
    for (int i : placedMeeting[static_cast<size_t>(m.footprintOf[chosen])]) {
      newUp = std::max(newUp, up[static_cast<size_t>(i)] + 1);
      if (blockedBy[static_cast<size_t>(i)]++ == 0) --freeNow;
    }
    const int index = static_cast<int>(b.options.size());
    b.options.push_back(best);
    up.push_back(newUp);
    blockedBy.push_back(0);
    ++freeNow;
    maxUp = std::max(maxUp, newUp);
    slotUsed[static_cast<size_t>(grid.options[chosen].slot)] = 1;
    // Cars placed from now on leave before this one, with it still parked: their runs must miss it.
    for (int o : m.metBy[static_cast<size_t>(m.footprintOf[chosen])]) runBlocked[static_cast<size_t>(o)] = 1;
    for (int f : m.meetsList[chosen]) placedMeeting[static_cast<size_t>(f)].push_back(index);
  }
  b.chain = maxUp;
  b.free = freeNow;
  const int shortBy = cars - static_cast<int>(b.options.size());
  b.cost = Cost::kCarNotPlaced * shortBy + Cost::kChainOff * std::abs(b.chain - chainTarget) + Cost::kFreeOff * std::abs(b.free - freeTarget);
  return b;
}

// Colours: neighbours differ where the palette allows.
void paint(LevelDesc& level, const std::vector<int>& slots, const LotGrid& grid, std::mt19937& rng) {
  std::vector<int> order(std::size(kCarPalette));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<int> colourOfSlot(grid.slots.size(), -1);
  for (size_t i = 0; i < level.cars.size(); ++i) {
    const int slot = slots[i];
    std::vector<char> taken(std::size(kCarPalette), 0);
    for (int nb : grid.neighbours[static_cast<size_t>(slot)])
      if (colourOfSlot[static_cast<size_t>(nb)] >= 0) taken[static_cast<size_t>(colourOfSlot[static_cast<size_t>(nb)])] = 1;
    int pick = order[i % order.size()];
    for (size_t k = 0; k < order.size(); ++k) {
      const int c = order[(i + k) % order.size()];
      if (!taken[static_cast<size_t>(c)]) {
        pick = c;
        break;
      }
    }
    colourOfSlot[static_cast<size_t>(slot)] = pick;
    level.cars[i].color = carPaletteColor(pick);
  }
}

// Coins on empty places that some car drives over.
void addCoins(LevelDesc& level, const std::vector<int>& slots, const LotGrid& grid, const std::vector<lot::CarSweep>& sweeps,
              std::mt19937& rng) {
  std::vector<int> candidates;
  for (size_t s = 0; s < grid.slots.size(); ++s) {
    if (std::find(slots.begin(), slots.end(), static_cast<int>(s)) != slots.end()) continue;
    const Vec2 c = grid.slots[s].centre;
    for (const lot::CarSweep& sw : sweeps)
      if (std::any_of(sw.bodies.begin(), sw.bodies.end(), [&](const lot::OrientedRect& r) { return r.contains(c); })) {
        candidates.push_back(static_cast<int>(s));
        break;
      }
  }
  std::shuffle(candidates.begin(), candidates.end(), rng);
  constexpr size_t kCoins = 2;
  for (size_t i = 0; i < candidates.size() && i < kCoins; ++i) level.coins.push_back({grid.slots[static_cast<size_t>(candidates[i])].centre});
}

std::string commandLine(const GenerateOptions& o, const LotLayout& layout) {
  std::string s = "vexlot-levels generate --seed " + std::to_string(o.seed) + " --cars " + std::to_string(o.cars) +
                  " --difficulty " + trimmed(o.difficulty);
  if (o.chain) s += " --chain " + std::to_string(*o.chain);
  if (o.free) s += " --free " + std::to_string(*o.free);
  if (o.spare) s += " --spare " + std::to_string(*o.spare);
  s += " --rows " + layout.rowPattern() + " --columns " + std::to_string(layout.columns);
  if (!layout.northExit) s += " --no-north";
  if (!layout.southExit) s += " --no-south";
  if (!layout.sideExits) s += " --no-sides";
  if (!layout.turns) s += " --no-turns";
  return s;
}

}  // namespace

// The targets a difficulty asks for when the options name none, d in 0..1: a chain of
// kChainBase + d * kChainPerCar * cars, kFreeShare - d * kFreeShareDrop of the cars free, and
// kSpareMost - d * kSpareDrop spare moves.
namespace targets {
constexpr float kChainBase = 1.5f, kChainPerCar = 0.45f;
constexpr float kFreeShare = 0.5f, kFreeShareDrop = 0.45f;
constexpr float kSpareMost = 5.0f, kSpareDrop = 4.0f;
}  // namespace targets

int chainTargetOf(const GenerateOptions& o) {
  if (o.chain) return std::clamp(*o.chain, 1, std::max(1, o.cars));
  const float d = std::clamp(o.difficulty, 0.0f, 1.0f);
  return std::clamp(static_cast<int>(std::lround(targets::kChainBase + d * targets::kChainPerCar * static_cast<float>(o.cars))), 1, std::max(1, o.cars));
}

int freeTargetOf(const GenerateOptions& o) {
  if (o.free) return std::clamp(*o.free, 1, std::max(1, o.cars));
  const float d = std::clamp(o.difficulty, 0.0f, 1.0f);
  return std::clamp(static_cast<int>(std::lround(static_cast<float>(o.cars) * (targets::kFreeShare - targets::kFreeShareDrop * d))), 1, std::max(1, o.cars));
}

int spareTargetOf(const GenerateOptions& o) {
  if (o.spare) return std::max(0, *o.spare);
  const float d = std::clamp(o.difficulty, 0.0f, 1.0f);
  return static_cast<int>(std::lround(targets::kSpareMost - targets::kSpareDrop * d));
}

GeneratedLevel generateLevel(const GenerateOptions& options, engine::Harness& harness) {
  if (options.cars < 1) throw GenerateError("--cars: at least one car");
  std::mt19937 rng(options.seed);
  GeneratedLevel out;
  out.layout = options.layout ? *options.layout : chooseLayout(options, rng);
  const LotGrid grid = buildLotGrid(out.layout);
  if (capacityOf(grid) < options.cars)
    throw GenerateError("the lot " + out.layout.rowPattern() + " with " + std::to_string(out.layout.columns) + " columns has room for " +
                        std::to_string(capacityOf(grid)) + " cars, not " + std::to_string(options.cars));
  out.chainTarget = chainTargetOf(options);
  out.freeTarget = freeTargetOf(options);
  const int spare = spareTargetOf(options);
  const OptionModel model = modelOptions(grid);

  std::vector<Build> builds;
  for (int a = 0; a < std::max(1, options.attempts); ++a) {
    Build b = buildOnce(grid, model, options.cars, out.chainTarget, out.freeTarget, options.difficulty, rng);
    builds.push_back(std::move(b));
    if (builds.back().cost == 0) break;
  }
  std::stable_sort(builds.begin(), builds.end(), [](const Build& x, const Build& y) { return x.cost < y.cost; });

  std::string lastFailure = "no build placed every car";
  constexpr size_t kBuildsTried = 5;  // the cheapest builds written out, checked and played
  for (size_t k = 0; k < builds.size() && k < kBuildsTried; ++k) {
    const Build& b = builds[k];
    if (static_cast<int>(b.options.size()) < options.cars) break;
    // The file lists the cars by place, north-west first; the order they leave is for solve to find.
    std::vector<int> placed = b.options;
    std::sort(placed.begin(), placed.end(), [&](int x, int y) { return grid.options[static_cast<size_t>(x)].slot < grid.options[static_cast<size_t>(y)].slot; });
    LevelDesc level;
    std::vector<int> slots;
    std::vector<lot::CarSweep> sweeps;
    for (int o : placed) {
      level.cars.push_back(model.cars[static_cast<size_t>(o)]);
      slots.push_back(grid.options[static_cast<size_t>(o)].slot);
      sweeps.push_back(model.sweeps[static_cast<size_t>(o)]);
    }
    level.exits = grid.exits;
    level.exits = fitGates(level);
    level.moves = options.cars + 1 + spare;
    paint(level, slots, grid, rng);
    addCoins(level, slots, grid, sweeps, rng);

    char figures[128];
    std::snprintf(figures, sizeof figures, "; %d cars, longest chain %d, %d free at the start, %d spare moves", options.cars, b.chain,
                  b.free, spare);
    out.comment = "Made by: " + commandLine(options, out.layout) + figures;
    const std::string label = "generated level (seed " + std::to_string(options.seed) + ")";
    CheckedLevel checked;
    try {
      checked = checkLevelText(levelToText(level, out.comment), label);
    } catch (const LevelFileError& e) {
      lastFailure = e.what();
      continue;
    }
    SolveReport report = solveLevel(checked, harness);
    if (!report.solved) {
      lastFailure = report.failure;
      continue;
    }
    out.level = checked.level;
    out.report = std::move(report);
    return out;
  }
  throw GenerateError("no level could be proved: " + lastFailure);
}

}  // namespace levels

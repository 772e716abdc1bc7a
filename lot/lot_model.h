#pragma once
// The lot model of one level: every car's forward run from its spot (its sweep), which parked cars
// each run meets (the blocking graph), and the ground each run covers, laid on a grid. From these
// it answers, for the lot as it stands at any moment, which parked cars can leave right now.
//
// A parked car can leave now when its run meets no car still parked (the graph) and crosses no
// ground a car in motion may still cover: a moving car's whole run, both ways, and the place its
// body is in now. Cars that are gone are not in the way. The answer errs on the side of waiting:
// while a moving car's run crosses a parked car's run, that parked car is not named, even when the
// moving car would be clear of it in time.
//
// Building the model sweeps every car (milliseconds for a dense level); answering only reads
// tables (microseconds).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lot/blocking_graph.h"
#include "lot/car_sweep.h"
#include "lot/level_desc.h"
#include "lot/oriented_rect.h"

namespace lot {

/// Where a car of the lot is at a given moment.
enum class CarState {
  Parked,  ///< standing on its spot, not tapped
  Moving,  ///< tapped and not yet gone: waiting to start, driving, reversing, leaving; or pushed off its spot
  Gone,    ///< left the lot (switched off)
};

/// One car of the lot as it stands now.
struct CarNow {
  CarState state = CarState::Parked;
  /// For a moving car: its body from above where it is now (unset: on its run, nowhere else).
  std::optional<OrientedRect> body;
};

/// The ground, cut into square cells, that a set of rectangles touches.
class CellMask {
 public:
  CellMask() = default;
  explicit CellMask(size_t cells) : words_((cells + 63) / 64, 0) {}
  void set(size_t cell) { words_[cell / 64] |= uint64_t{1} << (cell % 64); }
  bool test(size_t cell) const { return (words_[cell / 64] >> (cell % 64)) & 1; }
  bool meets(const CellMask& other) const;

 private:
  std::vector<uint64_t> words_;
};

class LotModel {
 public:
  /// Sweeps every car of a checked level.
  explicit LotModel(const LevelDesc& level);
  /// The same from sweeps already made (one per car, in the level's car order).
  LotModel(const LevelDesc& level, std::vector<CarSweep> sweeps);

  size_t size() const { return sweeps_.size(); }
  const BlockingGraph& graph() const { return graph_; }
  const CarSweep& sweep(int car) const { return sweeps_[static_cast<size_t>(car)]; }

  /// The parked cars that can leave now, in the level's car order. `cars` holds one entry per car
  /// of the level, in its order; any other length is answered with no car.
  std::vector<int> carsFreeNow(std::span<const CarNow> cars) const;
  /// The car a hint names: of the cars free now, the one that most cars still parked wait for
  /// (first in the level's order among equals). -1 when no car is free now.
  int hintCar(std::span<const CarNow> cars) const;

  /// How much wider than the sweep the ground of a run is taken: a reverse does not retrace the
  /// forward poses exactly.
  static constexpr float kRunMargin = 0.1f;
  /// Side of a grid cell in world units.
  static constexpr float kCell = 0.25f;

 private:
  void build(const LevelDesc& level);
  /// Cells touched by `rect` (those outside the grid are left out: no run reaches them), less
  /// those already set in `known`.
  void cellsOf(const OrientedRect& rect, std::vector<uint32_t>& out, const CellMask* known = nullptr) const;
  void freeNow(std::span<const CarNow> cars, std::vector<int>& out) const;

  std::vector<CarSweep> sweeps_;
  BlockingGraph graph_;
  /// waitedOnBy_[b]: the cars whose run meets parked car b.
  std::vector<std::vector<int>> waitedOnBy_;
  Vec2 gridMin_{0, 0};
  int columns_ = 0;
  int rows_ = 0;
  std::vector<CellMask> runs_;
  /// runsCross_[a * n + b]: the ground of a's run and of b's run meet.
  std::vector<uint8_t> runsCross_;
};

}  // namespace lot

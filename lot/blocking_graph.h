#pragma once
// The abstract model of a level: which car's forward run meets which parked car (its body or its
// "CarFront" trigger, see runMeetsCar), so which cars must have left before a car can drive out. From it: an
// order that taps every car exactly once with no car ever running into another, the longest
// blocking chain and the cars free at the start.
#include <string>
#include <vector>

#include "lot/car_sweep.h"
#include "lot/level_desc.h"

namespace lot {

/// How close (world units) a run may pass a parked car and still count as clear; the model is
/// that much more careful than the collision world.
inline constexpr float kBlockMargin = 0.01f;

struct BlockingGraph {
  /// blockers[a]: indices of the cars whose parked footprint car a's run meets.
  std::vector<std::vector<int>> blockers;

  size_t size() const { return blockers.size(); }
  /// Cars whose run meets no parked car.
  int freeAtStart() const;
};

/// The graph of a checked level from its cars' sweeps (one per car, in the level's car order).
BlockingGraph buildBlockingGraph(const LevelDesc& level, const std::vector<CarSweep>& sweeps, float margin = kBlockMargin);

struct BlockingOrder {
  /// True when every car can leave: the graph has no cycle.
  bool solvable = false;
  /// Car indices in tap order: each car after all its blockers. Cars of the same depth keep the
  /// level's order.
  std::vector<int> order;
  /// Cars on the longest chain "a must leave before b must leave before c ...", counted in cars.
  int longestChain = 0;
  /// When unsolvable: car indices that block each other round a cycle, in cycle order.
  std::vector<int> cycle;
};

BlockingOrder orderCars(const BlockingGraph& graph);

}  // namespace lot

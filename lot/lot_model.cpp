/*
 * Answers which parked cars can leave at a given moment from tables made once per level. build
 * takes the sweeps, derives the blocking graph and its reverse, then rasterises each run onto a
 * shared grid and notes which pairs of runs share a cell. freeNow reads those tables against the
 * cars' current states, and both public queries go through it. The tables are indexed by the
 * level's car order, so the caller's states must follow the same order.
 */
#include "lot/lot_model.h"

#include <algorithm>
#include <cmath>

namespace lot {

bool CellMask::meets(const CellMask& other) const {
  const size_t n = std::min(words_.size(), other.words_.size());
  for (size_t i = 0; i < n; ++i)
    if (words_[i] & other.words_[i]) return true;
  return false;
}

LotModel::LotModel(const LevelDesc& level) {
  sweeps_.reserve(level.cars.size());
  for (const LevelCar& car : level.cars) sweeps_.push_back(sweepCar(car, level.exits));
  build(level);
}

LotModel::LotModel(const LevelDesc& level, std::vector<CarSweep> sweeps) : sweeps_(std::move(sweeps)) {
  sweeps_.resize(level.cars.size());
  build(level);
}

void LotModel::build(const LevelDesc& level) {
  const size_t n = sweeps_.size();
  // The graph uses the default margin of 0.01, much tighter than the 0.1 of the grid below: parked
  // cars stand still, while moving ones may stray from their sweep.
  graph_ = buildBlockingGraph(level, sweeps_);
  waitedOnBy_.assign(n, {});
  for (size_t a = 0; a < n; ++a)
    for (int b : graph_.blockers[a]) waitedOnBy_[static_cast<size_t>(b)].push_back(static_cast<int>(a));

  // Without cars there are no bounds to start from; the empty tables still serve the queries,
  // which then name no car.
  if (n == 0) return;
  Vec2 lo(sweeps_[0].boundsMin), hi(sweeps_[0].boundsMax);
  for (const CarSweep& s : sweeps_) {
    lo = glm::min(lo, s.boundsMin);
    hi = glm::max(hi, s.boundsMax);
  }
  // The extra cell leaves room for turned rectangles: grown by 0.1, one at 45 degrees reaches
  // about 0.14 further along each axis. Bounds from 0 to 10 start the grid at -0.35 and give
  // ceil(10.7 / 0.25) = 43 columns.
  gridMin_ = lo - Vec2(kRunMargin + kCell);
  columns_ = static_cast<int>(std::ceil((hi.x - gridMin_.x + kRunMargin + kCell) / kCell));
  rows_ = static_cast<int>(std::ceil((hi.y - gridMin_.y + kRunMargin + kCell) / kCell));

  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  runs_.assign(n, CellMask(cells));
  std::vector<uint32_t> touched;
  for (size_t c = 0; c < n; ++c) {
    const CarSweep& s = sweeps_[c];
    for (const std::vector<OrientedRect>* rects : {&s.bodies, &s.fronts}) {
      for (const OrientedRect& r : *rects) {
        // Consecutive poses overlap almost entirely: only cells not yet set need the exact test.
        cellsOf(r.grown(kRunMargin), touched, &runs_[c]);
        for (uint32_t cell : touched) runs_[c].set(cell);
      }
    }
  }
  runsCross_.assign(n * n, 0);
  // Sharing cells is mutual, so each pair is tested once and written both ways. The diagonal stays
  // 0 and is never read, as freeNow pairs a parked car with a moving one.
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a + 1; b < n; ++b) runsCross_[a * n + b] = runsCross_[b * n + a] = runs_[a].meets(runs_[b]);
}

void LotModel::cellsOf(const OrientedRect& rect, std::vector<uint32_t>& out, const CellMask* known) const {
  out.clear();
  // Converts the bounds to cell coordinates, clamped to the grid below, so that only the cells in
  // that box need the exact overlap test. A rectangle wholly outside gives an empty range and no
  // cells.
  const Vec2 lo = (rect.boundsMin() - gridMin_) / kCell, hi = (rect.boundsMax() - gridMin_) / kCell;
  const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))), x1 = std::min(columns_ - 1, static_cast<int>(std::floor(hi.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))), y1 = std::min(rows_ - 1, static_cast<int>(std::floor(hi.y)));
  OrientedRect cell{{0, 0}, Vec2(kCell / 2), {1, 0}, {0, 1}};
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const auto index = static_cast<uint32_t>(y * columns_ + x);
      if (known && known->test(index)) continue;
      cell.centre = gridMin_ + (Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) * kCell;
      if (overlaps(cell, rect)) out.push_back(index);
    }
  }
}

void LotModel::freeNow(std::span<const CarNow> cars, std::vector<int>& out) const {
  out.clear();
  const size_t n = sweeps_.size();
  if (cars.size() != n) return;

  // Where the moving cars' bodies are now, as cells.
  std::vector<int> moving;
  std::vector<std::vector<uint32_t>> movingCells;
  for (size_t m = 0; m < n; ++m) {
    if (cars[m].state != CarState::Moving) continue;
    moving.push_back(static_cast<int>(m));
    movingCells.emplace_back();
    // The list was added even when there is no body, because movingCells[k] must belong to
    // moving[k]; it then stays empty and only the run counts.
    if (cars[m].body) cellsOf(cars[m].body->grown(kRunMargin), movingCells.back());
  }

  for (size_t a = 0; a < n; ++a) {
    if (cars[a].state != CarState::Parked) continue;
    const auto stillParked = [&](int b) { return cars[static_cast<size_t>(b)].state == CarState::Parked; };
    // Blockers that are moving are passed over here and judged by the ground they cover below;
    // those gone no longer matter.
    if (std::any_of(graph_.blockers[a].begin(), graph_.blockers[a].end(), stillParked)) continue;
    bool clear = true;
    for (size_t k = 0; k < moving.size() && clear; ++k) {
      const auto m = static_cast<size_t>(moving[k]);
      // The whole run counts, however far the car has come. The body's cells are tested as well
      // because a car pushed off its run can stand on ground its own run never covers.
      if (runsCross_[a * n + m]) clear = false;
      for (uint32_t cell : movingCells[k])
        if (runs_[a].test(cell)) {
          clear = false;
          break;
        }
    }
    if (clear) out.push_back(static_cast<int>(a));
  }
}

std::vector<int> LotModel::carsFreeNow(std::span<const CarNow> cars) const {
  std::vector<int> out;
  freeNow(cars, out);
  return out;
}

int LotModel::hintCar(std::span<const CarNow> cars) const {
  std::vector<int> free;
  // States of the wrong length leave this list empty, so the loop below never indexes cars and the
  // answer is -1.
  freeNow(cars, free);
  int best = -1;
  long bestWaiting = -1;
  for (int a : free) {
    const auto& waiting = waitedOnBy_[static_cast<size_t>(a)];
    const long count = std::count_if(waiting.begin(), waiting.end(),
                                     [&](int b) { return cars[static_cast<size_t>(b)].state == CarState::Parked; });
    // Starting from -1 lets a car that nobody waits for win when it is the only one. The strict
    // comparison keeps the earlier car on a tie: counts 0, 2, 2 name the second.
    if (count > bestWaiting) {
      best = a;
      bestWaiting = count;
    }
  }
  return best;
}

}  // namespace lot

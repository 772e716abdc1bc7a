/*
 * Turns the cars' sweeps into a graph of which car must leave before which, then into a tap order.
 * buildBlockingGraph tests each sweep against the parked shapes of the other cars, and orderCars
 * walks the result depth first. Meeting a car that is still being visited means a cycle, and the
 * order then stays empty.
 */
#include "lot/blocking_graph.h"

#include <algorithm>
#include <functional>

namespace lot {

int BlockingGraph::freeAtStart() const {
  return static_cast<int>(std::count_if(blockers.begin(), blockers.end(), [](const auto& b) { return b.empty(); }));
}

BlockingGraph buildBlockingGraph(const LevelDesc& level, const std::vector<CarSweep>& sweeps, float margin) {
  const size_t n = level.cars.size();
  std::vector<OrientedRect> bodies, fronts;
  for (const LevelCar& car : level.cars) {
    bodies.push_back(parkedBody(car));
    fronts.push_back(parkedFront(car));
  }
  BlockingGraph g;
  g.blockers.resize(n);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b)
      if (a != b && runMeetsCar(sweeps[a], bodies[b], fronts[b], margin))
        g.blockers[a].push_back(static_cast<int>(b));
  return g;
}

BlockingOrder orderCars(const BlockingGraph& graph) {
  const int n = static_cast<int>(graph.size());
  BlockingOrder out;
  // depth[a]: cars on the longest chain ending in a (a itself included); -1 unknown, -2 visiting.
  std::vector<int> depth(n, -1);
  std::vector<int> stack;
  std::function<bool(int)> visit = [&](int a) {
    if (depth[a] >= 0) return true;
    if (depth[a] == -2) {
      // The stack is the chain being followed, each car blocked by the next. With 4, 2, 7 on it
      // and 7 blocked by 2, the cycle is 2, 7; car 4 only leads into it.
      auto from = std::find(stack.begin(), stack.end(), a);
      out.cycle.assign(from, stack.end());
      return false;
    }
    depth[a] = -2;
    stack.push_back(a);
    int d = 1;
    for (int b : graph.blockers[a]) {
      if (!visit(b)) return false;
      // Blockers of depth 1 and 3 give depth 4: a blocker's depth is strictly smaller, so the sort
      // below puts it first.
      d = std::max(d, depth[b] + 1);
    }
    stack.pop_back();
    depth[a] = d;
    return true;
  };
  for (int a = 0; a < n; ++a)
    if (!visit(a)) return out;

  out.solvable = true;
  out.order.resize(n);
  for (int a = 0; a < n; ++a) out.order[a] = a;
  std::stable_sort(out.order.begin(), out.order.end(), [&](int a, int b) { return depth[a] < depth[b]; });
  out.longestChain = n == 0 ? 0 : *std::max_element(depth.begin(), depth.end());
  return out;
}

}  // namespace lot

#include "engine/physics/sweep_broadphase.h"

#include <algorithm>

namespace engine {

struct SweepBroadphase::Proxy final : btBroadphaseProxy {
  using btBroadphaseProxy::btBroadphaseProxy;
  size_t index[2] = {0, 0};  ///< in each order
  /// The boxes of higher unique id this one overlapped at a sweep, with that sweep's number.
  struct Partner {
    Proxy* proxy;
    uint64_t sweep;
  };
  std::vector<Partner> partners;
};

namespace {

/// The boxes overlap (faces touching count). Without early outs: the sweep meets overlapping and
/// separate boxes in no order a branch predictor could learn.
bool overlaps(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return ((aMin.x() <= bMax.x()) & (bMin.x() <= aMax.x()) & (aMin.y() <= bMax.y()) & (bMin.y() <= aMax.y()) &
          (aMin.z() <= bMax.z()) & (bMin.z() <= aMax.z())) != 0;
}

}  // namespace

SweepBroadphase::SweepBroadphase() = default;

SweepBroadphase::~SweepBroadphase() {
  for (Proxy* p : order_[0]) delete p;
}

void SweepBroadphase::place(int k, Proxy* p, size_t i) {
  order_[k][i] = p;
  keys_[k][i] = p->m_aabbMin[kAxes[k]];
  p->index[k] = i;
}

void SweepBroadphase::reorder(int k, size_t i) {
  std::vector<Proxy*>& order = order_[k];
  const std::vector<btScalar>& keys = keys_[k];
  Proxy* p = order[i];
  const btScalar v = p->m_aabbMin[kAxes[k]];
  size_t j = i;
  for (; j > 0 && keys[j - 1] > v; --j) place(k, order[j - 1], j);
  if (j == i)
    for (; j + 1 < order.size() && keys[j + 1] < v; ++j) place(k, order[j + 1], j);
  place(k, p, j);
}

std::pair<size_t, size_t> SweepBroadphase::band(int k, btScalar lo, btScalar hi) const {
  const std::vector<btScalar>& keys = keys_[k];
  // A box starting more than the widest box's extent below the range ends before it.
  auto first = std::lower_bound(keys.begin(), keys.end(), lo - widest_[k]);
  auto last = std::upper_bound(first, keys.end(), hi);
  return {static_cast<size_t>(first - keys.begin()), static_cast<size_t>(last - keys.begin())};
}

btBroadphaseProxy* SweepBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                                int collisionFilterGroup, int collisionFilterMask, btDispatcher*) {
  auto* p = new Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  p->m_uniqueId = ++nextId_;
  for (int k = 0; k < 2; ++k) {
    widest_[k] = std::max(widest_[k], aabbMax[kAxes[k]] - aabbMin[kAxes[k]]);
    order_[k].push_back(p);
    keys_[k].push_back(0);
    place(k, p, order_[k].size() - 1);
    reorder(k, p->index[k]);
  }
  return p;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  cache_.removeOverlappingPairsContainingProxy(p, dispatcher);
  for (Proxy* other : order_[0]) std::erase_if(other->partners, [p](const Proxy::Partner& q) { return q.proxy == p; });
  for (int k = 0; k < 2; ++k) {
    for (size_t i = p->index[k] + 1; i < order_[k].size(); ++i) place(k, order_[k][i], i - 1);
    order_[k].pop_back();
    keys_[k].pop_back();
  }
  delete p;
}

void SweepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*) {
  auto* p = static_cast<Proxy*>(proxy);
  const btVector3 was = p->m_aabbMin;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  for (int k = 0; k < 2; ++k) {
    const int axis = kAxes[k];
    widest_[k] = std::max(widest_[k], aabbMax[axis] - aabbMin[axis]);
    if (aabbMin[axis] != was[axis]) reorder(k, p->index[k]);
  }
}

void SweepBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
  btVector3 lo = rayFrom, hi = rayFrom;
  lo.setMin(rayTo);
  hi.setMax(rayTo);
  lo += aabbMin;
  hi += aabbMax;
  // The order in which fewer boxes can meet the ray's range: along a row of cars, the other axis.
  std::pair<size_t, size_t> range[2];
  for (int k = 0; k < 2; ++k) range[k] = band(k, lo[kAxes[k]], hi[kAxes[k]]);
  const int k = range[1].second - range[1].first < range[0].second - range[0].first ? 1 : 0;
  for (size_t i = range[k].first; i < range[k].second; ++i) {
    Proxy* p = order_[k][i];
    if (!overlaps(p->m_aabbMin, p->m_aabbMax, lo, hi)) continue;
    const btVector3 bounds[2] = {p->m_aabbMin - aabbMax, p->m_aabbMax - aabbMin};
    btScalar enter;
    if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, enter, 0, rayCallback.m_lambda_max))
      rayCallback.process(p);
  }
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  auto [first, last] = band(0, aabbMin.x(), aabbMax.x());
  for (size_t i = first; i < last; ++i) {
    Proxy* p = order_[0][i];
    if (overlaps(p->m_aabbMin, p->m_aabbMax, aabbMin, aabbMax)) callback.process(p);
  }
}

void SweepBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Along the axis the boxes spread out further (a lot's length): fewer of them overlap on it.
  auto spread = [this](int k) { return keys_[k].empty() ? 0 : keys_[k].back() - keys_[k].front() - widest_[k]; };
  const int k = spread(1) > spread(0) ? 1 : 0;
  const int axis = kAxes[k];
  const std::vector<Proxy*>& order = order_[k];
  const std::vector<btScalar>& keys = keys_[k];
  const uint64_t sweep = ++sweeps_;
  btVector3 widest(0, 0, 0);
  for (size_t i = 0; i < order.size(); ++i) {
    Proxy* a = order[i];
    const btScalar end = a->m_aabbMax[axis];
    widest.setMax(a->m_aabbMax - a->m_aabbMin);
    // Every later box starts at or after this one; those starting before it ends overlap it there.
    for (size_t j = i + 1; j < order.size() && keys[j] <= end; ++j) {
      Proxy* b = order[j];
      if (!overlaps(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) continue;
      // Only what changed goes to the cache, which keeps each pair's algorithm and manifold.
      Proxy* lo = a->m_uniqueId < b->m_uniqueId ? a : b;
      Proxy* hi = lo == a ? b : a;
      auto it = std::find_if(lo->partners.begin(), lo->partners.end(), [hi](const Proxy::Partner& q) { return q.proxy == hi; });
      if (it != lo->partners.end()) {
        it->sweep = sweep;
      } else {
        lo->partners.push_back({hi, sweep});
        cache_.addOverlappingPair(lo, hi);
      }
    }
  }
  for (int n = 0; n < 2; ++n) widest_[n] = widest[kAxes[n]];
  // Pairs this sweep did not meet again have ended.
  for (Proxy* a : order)
    std::erase_if(a->partners, [&](const Proxy::Partner& q) {
      if (q.sweep == sweep) return false;
      cache_.removeOverlappingPair(a, q.proxy, dispatcher);
      return true;
    });
}

void SweepBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  const std::vector<Proxy*>& order = order_[0];
  if (order.empty()) {
    aabbMin = aabbMax = btVector3(0, 0, 0);
    return;
  }
  aabbMin = order.front()->m_aabbMin;
  aabbMax = order.front()->m_aabbMax;
  for (const Proxy* p : order) {
    aabbMin.setMin(p->m_aabbMin);
    aabbMax.setMax(p->m_aabbMax);
  }
}

}  // namespace engine

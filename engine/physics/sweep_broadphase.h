#pragma once
// The collision world's broadphase: every collider's bounding box as it was last given (nothing
// fattened, no tree), all of them kept in two orders, by their lowest x and by their lowest z (a lot
// lies in the ground plane). A moved box is stored where it stands, and moves along each order only
// past the boxes it overtook; each step sweeps once, along the axis the boxes spread out further,
// for the boxes that overlap and tells the pair cache only of the pairs that began or ended since
// the step before; a ray looks only at the boxes whose range can meet its own along whichever of
// the two axes leaves fewer.
//
// Made for what a lot holds: tens to a few hundred colliders, many of them moving every frame and
// casting rays between moves. A bounding-volume tree pays a leaf's removal and reinsertion for
// nearly every such move; here a move costs a store and a comparison with its neighbours.
//
// Contract, as the collision world relies on it: every pair of proxies whose boxes overlap (faces
// touching count) is in the pair cache after calculateOverlappingPairs, subject to the cache's
// filter; a ray's callback is offered every proxy whose box the ray's segment crosses, and
// no proxy whose box it cannot meet. Proxies get increasing unique ids in the order they are made.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine {

class SweepBroadphase final : public btBroadphaseInterface {
 public:
  SweepBroadphase();
  ~SweepBroadphase() override;
  SweepBroadphase(const SweepBroadphase&) = delete;
  SweepBroadphase& operator=(const SweepBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  /// Offers the callback each proxy whose box, grown by the ray shape's aabbMin/aabbMax, the
  /// callback's ray (from, its inverse direction and lambda_max) crosses.
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &cache_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &cache_; }
  /// The union of every proxy's box (nothing but a point at the origin when there is none).
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  size_t proxyCount() const { return order_[0].size(); }

 private:
  struct Proxy;
  /// The sorted axes: x and z.
  static constexpr int kAxes[2] = {0, 2};
  /// Moves the proxy at `i` of order k towards either end until that order holds again.
  void reorder(int k, size_t i);
  void place(int k, Proxy* p, size_t i);
  /// The range of order k that can hold boxes meeting [lo, hi] along its axis.
  std::pair<size_t, size_t> band(int k, btScalar lo, btScalar hi) const;

  btHashedOverlappingPairCache cache_;
  std::vector<Proxy*> order_[2];  ///< by m_aabbMin along each of kAxes, lowest first
  std::vector<btScalar> keys_[2];  ///< order_[k][i]->m_aabbMin[kAxes[k]], side by side for the searches
  btScalar widest_[2] = {0, 0};  ///< at least the largest extent of any proxy along each of kAxes
  uint64_t sweeps_ = 0;  ///< calculateOverlappingPairs calls so far
  int nextId_ = 0;
};

}  // namespace engine

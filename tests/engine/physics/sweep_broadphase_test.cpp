// The collision world's broadphase against the library's own bounding-volume tree: the same boxes
// moved the same way through two collision worlds must touch in the same pairs at the same points,
// and a ray must be offered every box its segment crosses.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "engine/physics/contact_bounds.h"
#include "engine/physics/sweep_broadphase.h"

namespace {

/// A collision world over a broadphase, boxes only, detection as the engine's world runs it
/// (this step's points only).
struct World {
  explicit World(std::unique_ptr<btBroadphaseInterface> bp) : broadphase(std::move(bp)) {
    world = std::make_unique<btCollisionWorld>(&dispatcher, broadphase.get(), &config);
  }
  ~World() {
    for (auto& o : objects) world->removeCollisionObject(o.get());
  }

  void add(const btVector3& half, const btTransform& pose) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    shapes.back()->setMargin(0.01f);
    objects.push_back(std::make_unique<btCollisionObject>());
    objects.back()->setCollisionShape(shapes.back().get());
    objects.back()->setWorldTransform(pose);
    objects.back()->setUserIndex(static_cast<int>(objects.size()) - 1);
    world->addCollisionObject(objects.back().get());
  }
  void move(size_t i, const btTransform& pose) {
    objects[i]->setWorldTransform(pose);
    world->updateSingleAabb(objects[i].get());
  }

  /// Touching pairs (box indices) with the middle of their deepest point.
  std::map<std::pair<int, int>, std::tuple<float, float, float, float>> step() {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) dispatcher.getManifoldByIndexInternal(i)->clearManifold();
    world->performDiscreteCollisionDetection();
    std::map<std::pair<int, int>, std::tuple<float, float, float, float>> touching;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int deepest = -1;
      btScalar depth = 0;
      for (int p = 0; p < m->getNumContacts(); ++p)
        if (m->getContactPoint(p).getDistance() < depth) {
          depth = m->getContactPoint(p).getDistance();
          deepest = p;
        }
      if (deepest < 0) continue;
      const btManifoldPoint& pt = m->getContactPoint(deepest);
      btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      touching[{m->getBody0()->getUserIndex(), m->getBody1()->getUserIndex()}] = {mid.x(), mid.y(), mid.z(), depth};
    }
    return touching;
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

/// Every proxy a ray is offered.
struct Offered final : btBroadphaseRayCallback {
  Offered(const btVector3& from, const btVector3& to) {
    btVector3 d = to - from;
    const btScalar length = d.length();
    d /= length;
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    boxes.insert(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
    return true;
  }
  std::set<int> boxes;
};

/// A lot of cars: boxes about a car's size, turned any way about the vertical, packed in 12 x 20.
class SweepVersusTree : public ::testing::Test {
 protected:
  SweepVersusTree() : sweep(std::make_unique<engine::SweepBroadphase>()), tree(std::make_unique<btDbvtBroadphase>()) {}

  btTransform randomPose() {
    std::uniform_real_distribution<float> x(-6, 6), z(-10, 10), yaw(-3.2f, 3.2f);
    return btTransform(btQuaternion(btVector3(0, 1, 0), yaw(rng)), btVector3(x(rng), 0.4f, z(rng)));
  }
  void addBoxes(int n) {
    std::uniform_real_distribution<float> w(0.1f, 0.7f), l(0.1f, 1.2f);
    for (int i = 0; i < n; ++i) {
      btVector3 half(w(rng), 0.4f, l(rng));
      btTransform pose = randomPose();
      sweep.add(half, pose);
      tree.add(half, pose);
    }
  }

  std::mt19937 rng{25};
  World sweep, tree;
};

TEST_F(SweepVersusTree, SamePairsTouchAtTheSamePointsStepAfterStep) {
  addBoxes(80);
  std::uniform_real_distribution<float> nudge(-0.15f, 0.15f), turn(-0.2f, 0.2f);
  std::uniform_int_distribution<int> pick(0, 79), kind(0, 9);
  size_t touches = 0;
  for (int step = 0; step < 300; ++step) {
    // Most boxes creep a little; now and then one jumps across the lot.
    for (int k = 0; k < 30; ++k) {
      const size_t i = static_cast<size_t>(pick(rng));
      btTransform pose = sweep.objects[i]->getWorldTransform();
      if (kind(rng) == 0) {
        pose = randomPose();
      } else {
        pose.setOrigin(pose.getOrigin() + btVector3(nudge(rng), 0, nudge(rng)));
        pose.setRotation(btQuaternion(btVector3(0, 1, 0), turn(rng)) * pose.getRotation());
      }
      sweep.move(i, pose);
      tree.move(i, pose);
    }
    auto a = sweep.step();
    auto b = tree.step();
    ASSERT_EQ(a, b) << "step " << step;
    touches += a.size();
  }
  EXPECT_GT(touches, 300u) << "the lot is packed tight enough for cars to touch";
}

TEST_F(SweepVersusTree, RaysAreOfferedExactlyTheBoxesTheirSegmentCrosses) {
  addBoxes(80);
  // Half of them moved once: their boxes carry the contact threshold, the others do not.
  for (size_t i = 0; i < 40; ++i) sweep.move(i, sweep.objects[i]->getWorldTransform());
  std::uniform_real_distribution<float> x(-8, 8), z(-12, 12), y(-1, 2), length(0.5f, 30);
  auto* broadphase = static_cast<engine::SweepBroadphase*>(sweep.broadphase.get());
  size_t offered = 0;
  std::uniform_int_distribution<size_t> pick(0, 79);
  for (int r = 0; r < 2000; ++r) {
    if (r % 100 == 0)  // cars drive off across the lot between the rays
      for (int k = 0; k < 20; ++k) sweep.move(pick(rng), randomPose());
    const btVector3 from(x(rng), y(rng), z(rng));
    btVector3 dir = btVector3(x(rng), y(rng) * 0.2f, z(rng)).normalized();
    if (r % 4 == 0) dir = r % 8 == 0 ? btVector3(1, 0, 0) : btVector3(0, 0, -1);  // along a row or a column
    if (r % 10 == 0) dir = btVector3(0, -1, 0);  // down onto the lot, as a tap
    const btVector3 to = from + dir * length(rng);
    Offered ray(from, to);
    broadphase->rayTest(from, to, ray);
    // The segment against every box, one by one: the nearest hit is found among what is offered,
    // so nothing the segment crosses may be left out, whatever order the boxes are kept in.
    for (size_t i = 0; i < sweep.objects.size(); ++i) {
      btVector3 lo, hi, normal;
      broadphase->getAabb(sweep.objects[i]->getBroadphaseHandle(), lo, hi);
      btScalar fraction = 1;
      EXPECT_EQ(ray.boxes.count(static_cast<int>(i)) == 1, btRayAabb(from, to, lo, hi, fraction, normal))
          << "ray " << r << " box " << i;
    }
    offered += ray.boxes.size();
  }
  EXPECT_GT(offered, 1000u) << "the rays cross the lot's boxes";
}

// The collision world moves a box's bounds itself; they must be the library's own, bit for bit,
// for boxes of any size and margin turned any way, and for spheres.
TEST_F(SweepVersusTree, ContactBoundsAreTheLibrarysOwnBitForBit) {
  std::uniform_real_distribution<float> half(0.001f, 3.0f), angle(-3.2f, 3.2f), axis(-1, 1), at(-50, 50);
  auto same = [](const btVector3& a, const btVector3& b) {
    for (int i = 0; i < 3; ++i)
      if (std::memcmp(&a[i], &b[i], sizeof(btScalar)) != 0) return false;
    return true;
  };
  for (int i = 0; i < 2000; ++i) {
    const btVector3 h(half(rng), half(rng), half(rng));
    std::unique_ptr<btConvexInternalShape> shape;
    if (i % 5 == 4) {
      shape = std::make_unique<btSphereShape>(h.x());
    } else {
      shape = std::make_unique<btBoxShape>(h);
      shape->setMargin(std::min(0.01f, 0.5f * std::min({h.x(), h.y(), h.z()})));  // as the collision world sets it
    }
    // Half of them turned about the vertical alone, as a lot's cars are; the rest any way.
    btVector3 around = i % 2 ? btVector3(0, 1, 0) : btVector3(axis(rng), axis(rng), axis(rng));
    if (around.length2() < 1e-4f) around = btVector3(1, 0, 0);
    btCollisionObject o;
    o.setCollisionShape(shape.get());
    o.setWorldTransform(btTransform(btQuaternion(around.normalized(), angle(rng)), btVector3(at(rng), at(rng), at(rng))));
    sweep.world->addCollisionObject(&o);
    sweep.world->updateSingleAabb(&o);
    btVector3 libraryMin, libraryMax, ownMin, ownMax;
    sweep.broadphase->getAabb(o.getBroadphaseHandle(), libraryMin, libraryMax);
    engine::contactBounds(o, ownMin, ownMax);
    sweep.world->removeCollisionObject(&o);
    ASSERT_TRUE(same(ownMin, libraryMin) && same(ownMax, libraryMax)) << "shape " << i;
  }
}

TEST(SweepBroadphase, RemovedBoxesLeaveTheirPairsAndTheOrder) {
  World w(std::make_unique<engine::SweepBroadphase>());
  for (int i = 0; i < 4; ++i) w.add(btVector3(0.5f, 0.5f, 0.5f), btTransform(btQuaternion::getIdentity(), btVector3(0.8f * i, 0, 0)));
  EXPECT_EQ(w.step().size(), 3u) << "each box overlaps the next";
  w.world->removeCollisionObject(w.objects[1].get());
  w.world->removeCollisionObject(w.objects[2].get());
  auto touching = w.step();
  EXPECT_TRUE(touching.empty());
  auto* broadphase = static_cast<engine::SweepBroadphase*>(w.broadphase.get());
  EXPECT_EQ(broadphase->proxyCount(), 2u);
  EXPECT_EQ(w.world->getPairCache()->getNumOverlappingPairs(), 0);
  // The two left are brought together: they touch again.
  w.move(3, btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 0, 0)));
  EXPECT_EQ(w.step().size(), 1u);
  btVector3 lo, hi;
  broadphase->getBroadphaseAabb(lo, hi);
  // Each step's boxes carry the contact threshold.
  EXPECT_NEAR(lo.x(), -0.5f - gContactBreakingThreshold, 1e-5f);
  EXPECT_NEAR(hi.x(), 1.0f + gContactBreakingThreshold, 1e-5f);
  w.objects.erase(w.objects.begin() + 1, w.objects.begin() + 3);
}

}  // namespace

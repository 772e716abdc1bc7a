#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <btBulletCollisionCommon.h>

#include "engine/contact.h"
#include "engine/physics/body.h"
#include "engine/physics/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_bounds.h"
#include "engine/physics/sweep_broadphase.h"

namespace engine {

namespace {

// Box corners are rounded by the margin; keep it small so boxes keep their corners.
constexpr float kBoxMargin = 0.01f;
constexpr float kMinExtent = 1e-5f;
// Rays at least this long are cut at the world's bounds.
constexpr float kLongRay = 1e6f;

btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s) {
  if (s.kind == ColliderShape::Kind::Sphere) return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
  Vec3 h = glm::max(s.halfExtents, Vec3(kMinExtent));
  auto box = std::make_unique<btBoxShape>(toBt(h));
  box->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
  return box;
}

}  // namespace

/// The world's record of one registered collider.
struct ColliderEntry {
  Collider* collider = nullptr;
  uint32_t serial = 0;
  size_t index = 0;  ///< in PhysicsWorld::entries_
  Object* bodyObject = nullptr;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape shapeDesc;
  Vec3 center{0, 0, 0};
  Vec3 scale{1, 1, 1};  // the transform's lossy scale when the pose was last pushed
  std::vector<const Object*> ancestors;  ///< the collider's object and up: where PhysicsWorld::listings_ has it
  uint64_t ancestorsSeen = 0;  ///< Object::parentChanges() when `ancestors` were last found true
  uint64_t pushed = 0;  ///< PhysicsWorld::pushes_ when the pose was last pushed
  uint64_t posed = 0;  ///< PhysicsWorld::poses_ when the pose or the shape last changed
  /// Its box is still the one it joined the world with (no contact threshold around it yet).
  bool firstBox = true;

  /// The collider's object and its parents are still the ones it is listed under.
  bool listedUnderItsParents() const {
    size_t i = 0;
    for (const Object* o = &collider->object(); o; o = o->parent(), ++i)
      if (i == ancestors.size() || ancestors[i] != o) return false;
    return i == ancestors.size();
  }

  /// Distance along a unit ray (world) to where it enters the shape, if below maxDistance. A ray
  /// that starts inside the shape or on its surface does not enter it.
  bool intersect(const btVector3& origin, const btVector3& dir, float maxDistance, float& distance, btVector3& normal) const {
    const btTransform& tr = object.getWorldTransform();
    const btVector3 o = tr.invXform(origin);
    const btVector3 d = tr.getBasis().transpose() * dir;
    if (shapeDesc.kind == ColliderShape::Kind::Sphere) {
      const float r = shapeDesc.radius;
      const float b = o.dot(d), c = o.length2() - r * r;
      if (c <= 0 || b >= 0) return false;  // inside, or outside and heading away
      const float disc = b * b - c;
      if (disc < 0) return false;
      const float t = -b - std::sqrt(disc);
      if (t >= maxDistance) return false;
      distance = t;
      normal = tr.getBasis() * ((o + d * t) / r);
      return true;
    }
    // Slabs of the box: the ray enters at the latest entry and must not leave before it.
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      const float h = shapeDesc.halfExtents[i];
      if (std::abs(d[i]) < 1e-12f) {
        if (std::abs(o[i]) > h) return false;
        continue;
      }
      float t0 = (-h - o[i]) / d[i], t1 = (h - o[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
      }
      exit = std::min(exit, t1);
      if (enter > exit) return false;
    }
    if (axis < 0 || enter <= 0 || enter >= maxDistance) return false;  // inside, behind or too far
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    distance = enter;
    normal = tr.getBasis() * n;
    return true;
  }
};

namespace {

ColliderEntry* entryOf(const btCollisionObject* o) { return static_cast<ColliderEntry*>(o->getUserPointer()); }
ColliderEntry* entryOf(const btBroadphaseProxy* p) { return entryOf(static_cast<const btCollisionObject*>(p->m_clientObject)); }

/// Pairs of one body and pairs of two static colliders are never made.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ColliderEntry* a = entryOf(p0);
    const ColliderEntry* b = entryOf(p1);
    return a->bodyObject != b->bodyObject;  // both null: two static colliders
  }
};

/// The same numbers, bit for bit: a pose pushed again unchanged changes nothing downstream.
bool samePose(const btTransform& a, const btTransform& b) {
  auto same = [](const btVector3& x, const btVector3& y) {
    return std::memcmp(x.m_floats, y.m_floats, 3 * sizeof(btScalar)) == 0;
  };
  return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) && same(a.getBasis()[1], b.getBasis()[1]) &&
         same(a.getBasis()[2], b.getBasis()[2]);
}

/// AABBs are updated per moved collider as it is pushed, not for every collider in every step.
struct CollisionWorld final : btCollisionWorld {
  using btCollisionWorld::btCollisionWorld;
  void updateAabbs() override {}
};

/// The nearest accepted collider along a ray, over the candidates whose bounds the ray crosses.
/// Boxes and spheres are intersected exactly here rather than by the library's iterative convex
/// cast, which costs far more per candidate and rounds box corners by the margin.
struct RayTester final : btBroadphaseRayCallback {
  RayTester(const btVector3& o, const btVector3& d, float length, const RayQuery& q) : origin(o), dir(d), best(length), query(q) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const ColliderEntry* e = entryOf(proxy);
    if (!query.hitTriggers && e->collider->isTrigger) return true;
    float t;
    btVector3 n;
    // The shape test before the layer: most candidates are missed or farther, and it reads only
    // the entry.
    // Of two entered at the same distance the earlier collider wins, whatever order they come in.
    if (!e->intersect(origin, dir, found ? std::nextafter(best, std::numeric_limits<float>::infinity()) : best, t, n)) return true;
    if (found && t == best && e->serial > found->serial) return true;
    int layer = e->collider->object().layer();
    if (layer < 0 || layer > 31 || !(query.layerMask & (1u << layer))) return true;
    best = t;
    normal = n;
    found = e;
    return true;
  }
  btVector3 origin, dir;
  float best;
  RayQuery query;
  const ColliderEntry* found = nullptr;
  btVector3 normal{0, 0, 0};
};

Object* resolveBody(Collider& c) {
  for (Object* o = &c.object(); o; o = o->parent())
    for (auto& b : o->behaviours())
      if (auto* body = dynamic_cast<Body*>(b.get()); body && body->alive()) return o;
  return nullptr;
}

}  // namespace

namespace {

// Bullet's pools for contact manifolds and pair algorithms are made (and written) in full when
// the world is: its defaults of 4,096 each are 4.4 MB a run holds from its first collider. A lot
// has a few hundred overlapping pairs at most; past the pools Bullet allocates each one itself.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

/// A pair's points depend on nothing but its two colliders' poses and shapes. A pair whose
/// colliders kept both since the last detection keeps the points it was given then (PhysicsWorld::
/// detect leaves its manifold as it was); the others are collided afresh.
struct Dispatcher final : btCollisionDispatcher {
  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { setNearCallback(&collide); }
  /// PhysicsWorld::poses_ at the last detection: a collider whose `posed` is above it changed since.
  uint64_t detected = 0;
  bool unchanged(const ColliderEntry& a, const ColliderEntry& b) const { return a.posed <= detected && b.posed <= detected; }

  static void collide(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    // A pair without its algorithm yet is new (or its shapes are): its manifold has no points.
    if (pair.m_algorithm && static_cast<Dispatcher&>(dispatcher).unchanged(*entryOf(pair.m_pProxy0), *entryOf(pair.m_pProxy1))) return;
    defaultNearCallback(pair, dispatcher, info);
  }
};

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config{poolSizes()};
  Dispatcher dispatcher{&config};
  SweepBroadphase broadphase;
  PairFilter filter;
  CollisionWorld world{&dispatcher, &broadphase, &config};

  Bullet() { broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
};

struct PhysicsWorld::Touch {
  uint64_t key;
  ColliderEntry* a;
  ColliderEntry* b;
  Vec3 point;
};

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), bullet_(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& e : entries_) {
    bullet_->world.removeCollisionObject(&e->object);
    e->collider->entry_ = nullptr;
    e->collider->world_ = nullptr;
    e->collider->bodyObject_ = nullptr;
  }
}

// ---- membership

void PhysicsWorld::add(Collider& c) {
  if (c.entry_) return;
  auto owned = std::make_unique<ColliderEntry>();
  ColliderEntry& e = *owned;
  e.collider = &c;
  e.serial = nextSerial_++;
  e.index = entries_.size();
  e.bodyObject = resolveBody(c);
  e.object.setUserPointer(&e);
  c.entry_ = &e;
  c.world_ = this;
  c.bodyObject_ = e.bodyObject;

  // Pose and shape now, so rays see the collider at once.
  Transform& t = c.transform();
  e.center = c.center;
  e.scale = t.lossyScale();
  e.shapeDesc = c.worldShape(e.scale);
  e.shape = makeShape(e.shapeDesc);
  e.object.setCollisionShape(e.shape.get());
  Quat rot = t.rotation();
  e.object.setWorldTransform(btTransform(toBt(rot), toBt(t.position() + rot * (e.center * e.scale))));
  e.posed = ++poses_;
  bullet_->world.addCollisionObject(&e.object);

  bySerial_[e.serial] = &e;
  list(e);
  entries_.push_back(std::move(owned));
}

PhysicsWorld::Listing* PhysicsWorld::listingOf(const Object& o) {
  const HandleTable::Id id = o.handleId();
  if (id.index >= listingOf_.size() || listingOf_[id.index] == 0) return nullptr;
  Listing& l = listings_[listingOf_[id.index] - 1];
  return l.object == &o && l.generation == id.generation ? &l : nullptr;
}

void PhysicsWorld::list(ColliderEntry& e) {
  e.ancestors.clear();
  e.ancestorsSeen = Object::parentChanges();
  for (const Object* o = &e.collider->object(); o; o = o->parent()) {
    e.ancestors.push_back(o);
    Listing* l = listingOf(*o);
    if (!l) {
      const HandleTable::Id id = o->handleId();
      if (id.index >= listingOf_.size()) listingOf_.resize(id.index + 1, 0);
      if (freeListings_.empty()) {
        listings_.emplace_back();
        freeListings_.push_back(static_cast<uint32_t>(listings_.size()));
      }
      listingOf_[id.index] = freeListings_.back();
      freeListings_.pop_back();
      l = &listings_[listingOf_[id.index] - 1];
      l->object = o;
      l->generation = id.generation;
    }
    l->entries.push_back(&e);
  }
}

void PhysicsWorld::unlist(ColliderEntry& e) {
  for (const Object* o : e.ancestors) {
    Listing* l = listingOf(*o);
    if (!l) continue;
    std::erase(l->entries, &e);
    if (!l->entries.empty()) continue;
    const uint32_t slot = o->handleId().index;
    freeListings_.push_back(listingOf_[slot]);
    listingOf_[slot] = 0;
    l->object = nullptr;
  }
  e.ancestors.clear();
}

void PhysicsWorld::remove(Collider& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  c.entry_ = nullptr;
  c.world_ = nullptr;
  c.bodyObject_ = nullptr;
  ++removals_;
  bullet_->world.removeCollisionObject(&e->object);
  const uint32_t s = e->serial;
  bySerial_.erase(s);
  unlist(*e);
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [s](const Pair& p) { return static_cast<uint32_t>(p.key >> 32) == s || static_cast<uint32_t>(p.key) == s; }),
               pairs_.end());
  size_t i = e->index;
  if (i + 1 != entries_.size()) {
    entries_[i] = std::move(entries_.back());
    entries_[i]->index = i;
  }
  entries_.pop_back();
}

ColliderEntry* PhysicsWorld::live(uint32_t serial) const {
  auto it = bySerial_.find(serial);
  return it == bySerial_.end() ? nullptr : it->second;
}

// ---- transforms and shapes

void PhysicsWorld::resolveBodies() {
  bodiesDirty_ = false;
  for (auto& e : entries_) {
    Object* body = resolveBody(*e->collider);
    if (body == e->bodyObject) continue;
    e->bodyObject = body;
    e->collider->bodyObject_ = body;
    // A new proxy drops the collider's pairs; the filter decides again which ones come back.
    bullet_->world.refreshBroadphaseProxy(&e->object);
  }
}

void PhysicsWorld::pushPose(ColliderEntry& e, bool reshaped) {
  Vec3 position;
  Quat rot;
  e.collider->transform().worldPose(position, rot, e.scale);
  const btTransform pose(toBt(rot), toBt(position + rot * (e.center * e.scale)));
  // Listed as moved but where it was (a parent set to the same place, a car's part under a
  // transform that did not change): its box and its pairs' points stand.
  if (!reshaped && !e.firstBox && samePose(pose, e.object.getWorldTransform())) return;
  e.firstBox = false;
  e.object.setWorldTransform(pose);
  e.posed = ++poses_;
  btVector3 lo, hi;
  contactBounds(e.object, lo, hi);
  // What the library's own update does with a box of a sane size; it handles (and reports) others.
  if (e.object.isStaticObject() || (hi - lo).length2() < btScalar(1e12))
    bullet_->broadphase.setAabb(e.object.getBroadphaseHandle(), lo, hi, &bullet_->dispatcher);
  else
    bullet_->world.updateSingleAabb(&e.object);
}

void PhysicsWorld::syncMoved() {
  rt_.takeMoved(moved_);
  if (bodiesDirty_) resolveBodies();
  // Every change of a local transform or a parent lists its object as moved, so the colliders at
  // or below the listed objects are all that can have moved; each is pushed once.
  ++pushes_;
  for (auto& r : moved_) {
    Object* o = r.get();
    if (!o) continue;
    const Listing* l = listingOf(*o);
    if (!l) continue;
    for (ColliderEntry* e : l->entries) {
      if (e->pushed == pushes_) continue;
      e->pushed = pushes_;
      pushPose(*e);
      if (e->ancestorsSeen == Object::parentChanges()) continue;  // no object changed parents since
      if (e->listedUnderItsParents())
        e->ancestorsSeen = Object::parentChanges();
      else
        relisted_.push_back(e);
    }
  }
  // A collider whose object or an ancestor changed parents is listed under its new parents.
  for (ColliderEntry* e : relisted_) {
    unlist(*e);
    list(*e);
  }
  relisted_.clear();
}

void PhysicsWorld::syncShapes() {
  for (auto& owned : entries_) {
    ColliderEntry& e = *owned;
    Collider& c = *e.collider;
    // The scale is the one taken when the pose was last pushed.
    ColliderShape desc = c.worldShape(e.scale);
    bool reshaped = desc != e.shapeDesc;
    if (!reshaped && c.center == e.center) continue;
    if (reshaped) {
      std::unique_ptr<btCollisionShape> old = std::move(e.shape);
      e.shapeDesc = desc;
      e.shape = makeShape(desc);
      e.object.setCollisionShape(e.shape.get());
      // Cached algorithms of the old shape go; the pairs stay and get new ones in detection.
      bullet_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(e.object.getBroadphaseHandle(), &bullet_->dispatcher);
    }
    e.center = c.center;
    pushPose(e, true);
  }
}

// ---- contacts

void PhysicsWorld::onPhysics(Runtime&) {
  syncMoved();
  syncShapes();
  detect();
  dispatch();
}

void PhysicsWorld::detect() {
  Dispatcher& d = bullet_->dispatcher;
  // Manifolds keep points from earlier steps and only drop those that drift apart sideways or
  // separate along the normal; a point left behind by a shape moving through another keeps a
  // negative distance. Only points for this step's poses may decide what touches: a pair whose
  // colliders kept their poses and shapes keeps the points they gave (the dispatcher passes it
  // over), every other pair starts empty.
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    if (!d.unchanged(*entryOf(m->getBody0()), *entryOf(m->getBody1()))) m->clearManifold();
  }
  bullet_->world.performDiscreteCollisionDetection();
  d.detected = poses_;

  touches_.clear();
  const int manifolds = d.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    // Points are kept up to a threshold apart; only penetration counts as touching.
    int deepest = -1;
    btScalar depth = 0;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      btScalar dist = m->getContactPoint(p).getDistance();
      if (dist < depth) {
        depth = dist;
        deepest = p;
      }
    }
    if (deepest < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    ColliderEntry* a = entryOf(m->getBody0());
    ColliderEntry* b = entryOf(m->getBody1());
    if (a->serial > b->serial) std::swap(a, b);
    touches_.push_back({pairKey(a->serial, b->serial), a, b, fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f)});
  }
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
  touches_.erase(std::unique(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                 touches_.end());

  // Diff against the last step; both lists are sorted by key.
  events_.clear();
  begins_.clear();
  nextPairs_.clear();
  size_t i = 0, j = 0;
  while (i < touches_.size() || j < pairs_.size()) {
    if (j == pairs_.size() || (i < touches_.size() && touches_[i].key < pairs_[j].key)) {
      const Touch& t = touches_[i++];
      bool trigger = t.a->collider->isTrigger || t.b->collider->isTrigger;
      nextPairs_.push_back({t.key, trigger});
      begins_.push_back({trigger ? Event::Kind::TriggerEnter : Event::Kind::Begin, t.a->serial, t.b->serial, t.point});
    } else if (i == touches_.size() || pairs_[j].key < touches_[i].key) {
      const Pair& p = pairs_[j++];
      if (!p.trigger)
        events_.push_back({Event::Kind::End, static_cast<uint32_t>(p.key >> 32), static_cast<uint32_t>(p.key), Vec3(0)});
    } else {
      nextPairs_.push_back(pairs_[j]);
      ++i;
      ++j;
    }
  }
  pairs_.swap(nextPairs_);
  // Ends first, then the beginnings, each in key order (two lists: no buffer made each step).
  events_.insert(events_.end(), begins_.begin(), begins_.end());
  begins_.clear();
}

void PhysicsWorld::dispatch() {
  // Callbacks may switch objects off (removing colliders and their pairs) or add colliders, so
  // every step re-checks that both sides are still in the world.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) {
    ColliderEntry* a = live(e.a);
    ColliderEntry* b = live(e.b);
    if (!a || !b) continue;
    deliver(*a, *b, e);
    a = live(e.a);
    b = live(e.b);
    if (!a || !b) continue;
    deliver(*b, *a, e);
  }
  events.clear();
  if (events_.empty()) events_.swap(events);  // keep the capacity
}

void PhysicsWorld::deliver(ColliderEntry& self, ColliderEntry& other, const Event& e) {
  Contact contact;
  contact.otherCollider = other.collider;
  contact.otherObject = &other.collider->object();
  contact.otherBody = other.bodyObject;
  contact.ownCollider = self.collider;
  contact.point = e.point;

  const char* operation = "contact begin";
  void (Behaviour::*fn)(const Contact&) = &Behaviour::onContactBegin;
  if (e.kind == Event::Kind::TriggerEnter) {
    operation = "trigger enter";
    fn = &Behaviour::onTriggerEnter;
  } else if (e.kind == Event::Kind::End) {
    operation = "contact end";
    fn = &Behaviour::onContactEnd;
  }

  const uint32_t selfSerial = self.serial, otherSerial = other.serial;
  uint64_t removalsSeen = removals_;  // both sides are in the world now
  Object* targets[2] = {&self.collider->object(), self.bodyObject};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  for (Object* o : targets) {
    if (!o) continue;
    for (size_t i = 0; i < o->behaviours().size(); ++i) {
      // Only a callback that took a collider out of the world can have taken out one of these.
      if (!o->activeInHierarchy() || (removals_ != removalsSeen && (!live(selfSerial) || !live(otherSerial)))) return;
      removalsSeen = removals_;
      Behaviour* b = o->behaviours()[i].get();
      rt_.guard(b, operation, [&] { (b->*fn)(contact); });
    }
  }
}

// ---- rays

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, RayQuery query) {
  float len = glm::length(direction);
  if (!(maxDistance > 0) || !(len > 0) || !std::isfinite(len) || entries_.empty()) return false;
  Vec3 dir = direction / len;
  syncMoved();

  // Unbounded rays (and any longer than the world could be) end where they leave its bounds.
  float length = maxDistance;
  if (!(maxDistance < kLongRay)) {
    btVector3 lo, hi;
    bullet_->broadphase.getBroadphaseAabb(lo, hi);
    Vec3 far = glm::max(glm::abs(origin - fromBt(lo)), glm::abs(fromBt(hi) - origin));
    length = std::min(maxDistance, glm::length(far) + 1.0f);
  }

  RayTester tester(toBt(origin), toBt(dir), length, query);
  bullet_->broadphase.rayTest(toBt(origin), toBt(origin + dir * length), tester);
  if (!tester.found) return false;
  hit.collider = tester.found->collider;
  hit.object = &tester.found->collider->object();
  hit.point = origin + dir * tester.best;
  hit.normal = fromBt(tester.normal);
  hit.distance = tester.best;
  return true;
}

bool PhysicsWorld::raycastFromScreen(Vec2 screen, RayHit& hit, RayQuery query) {
  Camera* cam = Camera::main(rt_);
  if (!cam) return false;
  Ray ray = cam->screenPointToRay(screen, rt_.screenSize());
  // The ray starts on the near plane; it ends where it crosses the far plane.
  float along = glm::dot(ray.direction, cam->transform().forward());
  if (!(along > 0)) return false;
  return raycast(ray.origin, ray.direction, (cam->farClip - cam->nearClip) / along, hit, query);
}

bool raycast(Runtime& rt, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, RayQuery query) {
  return rt.system<PhysicsWorld>().raycast(origin, direction, maxDistance, hit, query);
}

bool raycastFromScreen(Runtime& rt, Vec2 screen, RayHit& hit, RayQuery query) {
  return rt.system<PhysicsWorld>().raycastFromScreen(screen, hit, query);
}

}  // namespace engine

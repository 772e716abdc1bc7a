/*
 * Implements the object tree: transforms that compose up the parent chain, ownership of children
 * and behaviours, and the spread of activation through a hierarchy. World values are computed on
 * demand by walking the parents, while setters convert back to local ones. An object is active in
 * the hierarchy when its own switch is on and its parent is active, or its scene is live for a
 * root. Creating, attaching, moving and switching objects all lead to propagateActivate or
 * propagateDeactivate, which call into behaviours that may change the tree meanwhile.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/contact.h"
#include "engine/runtime.h"

namespace engine {

// ---- Transform

void Transform::noteMoved() {
  listed_ = true;
  owner_.runtime().noteMoved(owner_);
}

Mat4 Transform::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::worldMatrix() const {
  Mat4 m = localMatrix();
  // Each parent multiplies from the left, so a point passes through the innermost transform first.
  for (Object* p = owner_.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  // The local point through each parent's translate-rotate-scale, innermost first: exact, and far
  // cheaper than multiplying matrices.
  Vec3 p = localPosition_;
  for (Object* a = owner_.parent(); a; a = a->parent()) {
    const Transform& t = a->transform();
    if (!t.isIdentity()) p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
  }
  return p;
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Object* p = owner_.parent(); p; p = p->parent())
    if (!p->transform().isIdentity()) q = p->transform().localRotation_ * q;
  return q;
}

// Multiplies scales per axis and ignores rotations between them, so it is only approximate when a
// rotated child sits under an unevenly scaled parent: under scale (2, 1, 1), a child turned 90
// degrees about Z still reports the 2 on its own x axis.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Object* p = owner_.parent(); p; p = p->parent())
    if (!p->transform().isIdentity()) s *= p->transform().localScale_;
  return s;
}

// Gives what position(), rotation() and lossyScale() return, in one walk up the parents instead of
// three.
void Transform::worldPose(Vec3& position, Quat& rotation, Vec3& lossyScale) const {
  position = localPosition_;
  rotation = localRotation_;
  lossyScale = localScale_;
  for (Object* a = owner_.parent(); a; a = a->parent()) {
    const Transform& t = a->transform();
    if (t.isIdentity()) continue;
    position = t.localPosition_ + t.localRotation_ * (t.localScale_ * position);
    rotation = t.localRotation_ * rotation;
    lossyScale *= t.localScale_;
  }
}

void Transform::setPosition(const Vec3& world) {
  touch();
  Object* p = owner_.parent();
  if (!p) {
    localPosition_ = world;
    return;
  }
  // Undoes each parent's translate-rotate-scale, outermost first: the inverse of the parents'
  // matrix product without building or inverting a matrix.
  constexpr size_t kDeep = 16;
  const Transform* chain[kDeep];
  size_t depth = 0;
  for (Object* a = p; a; a = a->parent()) {
    if (a->transform().isIdentity()) continue;
    // The array holds 16 parents that are not identity; one more switches to inverting the direct
    // parent's world matrix, which already includes every ancestor.
    if (depth == kDeep) {
      localPosition_ = Vec3(glm::inverse(p->transform().worldMatrix()) * Vec4(world, 1.0f));
      return;
    }
    chain[depth++] = &a->transform();
  }
  Vec3 local = world;
  while (depth > 0) {
    const Transform& t = *chain[--depth];
    // Undoes translation, then rotation, then scale. Under an unrotated parent at x = 10 with
    // scale 2, world x = 14 becomes (14 - 10) / 2 = 2. The conjugate equals the inverse only for
    // unit rotations.
    local = (glm::conjugate(t.localRotation_) * (local - t.localPosition_)) / t.localScale_;
  }
  localPosition_ = local;
}

void Transform::setRotation(const Quat& world) {
  touch();
  Object* p = owner_.parent();
  // Normalizing removes the rounding error of the product; a root stores the rotation exactly as
  // given.
  localRotation_ = p ? glm::normalize(glm::inverse(p->transform().rotation()) * world) : world;
}

// ---- Object

Object::Object(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {}

Object::~Object() {
  // Children and behaviours go first, while this object is still whole.
  children_.clear();
  behaviours_.clear();
}

Runtime& Object::runtime() const { return scene_->runtime(); }

std::string Object::describe() const { return "object '" + path() + "'"; }

Object& Object::child(size_t i) const {
  if (i >= children_.size())
    throw SetupError("child index " + std::to_string(i) + " out of range on '" + path() + "' (" +
                     std::to_string(children_.size()) + " children)");
  return *children_[i];
}

// Walks one path part at a time from this object. Empty parts and "." are skipped, so "a//b"
// equals "a/b"; ".." above a root gives null, and an empty path gives this object. Among siblings
// of the same name the first wins, with no second try if the rest of the path fails under it.
Object* Object::find(std::string_view path) {
  Object* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      continue;
    }
    Object* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return cur;
}

std::string Object::path() const {
  std::string p = name_;
  for (Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

[[noreturn]] void Object::throwMissing(const char* type) const {
  throw SetupError("'" + path() + "' has no component " + type);
}

bool Object::parentActive() const { return parent_ ? parent_->activeInHierarchy_ : scene_->live(); }

void Object::setActive(bool on) {
  if (activeSelf_ == on) return;
  // Recorded even under an inactive parent, where nothing else happens yet; the parent's own
  // activation picks it up later.
  activeSelf_ = on;
  if (on) {
    if (parentActive()) propagateActivate();
  } else if (activeInHierarchy_) {
    propagateDeactivate();
  }
}

// Callers must have checked that the parent is active, as only this object's own state is tested
// here. A child switched off itself returns at once, which leaves its whole subtree inactive.
void Object::propagateActivate() {
  if (activeInHierarchy_ || !activeSelf_) return;
  activeInHierarchy_ = true;
  Runtime& rt = runtime();
  // Index loops: a call may add behaviours or children, or switch this object off again.
  for (size_t i = 0; i < behaviours_.size() && activeInHierarchy_; ++i) {
    Behaviour* b = behaviours_[i].get();
    // onCreate runs once in a behaviour's life, at its first activation; later ones only call
    // activate(). The flag is set before the call so that a nested pass does not create it twice.
    if (!b->created_) {
      b->created_ = true;
      rt.guarded(b, "create", &Behaviour::onCreate);
    }
    if (b->enabled_ && !b->activated_ && activeInHierarchy_) b->activate();
  }
  for (size_t i = 0; i < children_.size() && activeInHierarchy_; ++i) children_[i]->propagateActivate();
}

void Object::propagateDeactivate() {
  if (!activeInHierarchy_) return;
  // Cleared before any behaviour is called, so a nested deactivation returns at once and a running
  // activation loop stops.
  activeInHierarchy_ = false;
  Runtime& rt = runtime();
  rt.objectDeactivated(*this);
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i].get();
    // Routines stop even on a behaviour that was never activated.
    b->stopAllRoutines();
    if (b->activated_) b->deactivate();
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagateDeactivate();
}

Behaviour& Object::attachBehaviour(std::unique_ptr<Behaviour> b) {
  Behaviour& ref = *b;
  // The behaviour is linked and stored before onCreate, which can therefore already reach its
  // object. On an inactive object both calls wait for propagateActivate.
  ref.object_ = this;
  behaviours_.push_back(std::move(b));
  if (activeInHierarchy_) {
    ref.created_ = true;
    runtime().guarded(&ref, "create", &Behaviour::onCreate);
    if (ref.enabled_ && activeInHierarchy_ && !ref.activated_) ref.activate();
  }
  return ref;
}

void Object::detachChild(Object* child, std::unique_ptr<Object>& out) {
  auto& list = child->parent_ ? child->parent_->children_ : child->scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == child; });
  if (it == list.end()) return;
  // Ownership moves out before the slot is erased; erasing first would destroy the child. If the
  // child is not listed, out stays null.
  out = std::move(*it);
  list.erase(it);
}

void Object::setParent(Object* newParent) {
  if (newParent == parent_) return;
  // A null parent makes the object a root of the scene it is already in.
  moveTo(newParent ? *newParent->scene_ : *scene_, newParent);
}

void Object::moveTo(Scene& scene, Object* newParent) {
  // Runs before anything changes, so a refused move leaves the tree as it was. Without it, a cycle
  // would make every walk up the parents endless.
  for (Object* p = newParent; p; p = p->parent_)
    if (p == this) throw SetupError("cannot parent '" + path() + "' under itself or its own descendant");
  bool wasActive = activeInHierarchy_;
  std::unique_ptr<Object> self;
  detachChild(this, self);
  if (!self) return;
  // The local pose is kept, so the world pose changes with the new parent.
  parent_ = newParent;
  ++parentChanges_;
  transform_.touch();
  auto setScene = [](auto& rec, Object& o, Scene* s) -> void {
    o.scene_ = s;
    for (auto& c : o.children_) rec(rec, *c, s);
  };
  setScene(setScene, *this, &scene);
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    scene.roots_.push_back(std::move(self));
  // Only a real change of state is passed on: moving between two active parents neither
  // deactivates nor reactivates the behaviours.
  bool nowActive = activeSelf_ && parentActive();
  if (wasActive && !nowActive) propagateDeactivate();
  if (!wasActive && nowActive) propagateActivate();
}

// ---- Scene

Scene::~Scene() = default;

Object& Scene::create(std::string name, Object* parent) {
  auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object& ref = *o;
  if (parent) {
    ref.parent_ = parent;
    // The parent's scene wins over the one create() was called on.
    ref.scene_ = parent->scene_;
    parent->children_.push_back(std::move(o));
    if (parent->activeInHierarchy_) ref.propagateActivate();
  } else {
    roots_.push_back(std::move(o));
    if (live_) ref.propagateActivate();
  }
  return ref;
}

Object* Scene::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  // Roots may share a name, so a failed search below one goes on to the next match.
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Object* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

void Scene::makeLive() {
  if (live_) return;
  // Set before the walk, so roots created during it are activated by create() itself, as the
  // snapshot does not hold them.
  live_ = true;
  // Creation calls may move roots away (objects kept across loads), so walk a snapshot.
  std::vector<Ref<Object>> snapshot;
  for (auto& r : roots_) snapshot.emplace_back(r.get());
  // Skips roots destroyed or moved to another scene by an earlier root's activation.
  for (auto& r : snapshot)
    if (Object* o = r.get(); o && o->scene_ == this) o->propagateActivate();
}

}  // namespace engine

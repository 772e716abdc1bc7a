#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, ordered children and behaviours.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Behaviour;
class Object;
class Runtime;
class Scene;

/// Local position, rotation and scale; world values are derived through the parents on demand.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    touch();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = q;
    touch();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    touch();
  }

  Vec3 position() const;
  Quat rotation() const;
  /// World scale, ignoring any shear a rotated parent would add.
  Vec3 lossyScale() const;
  /// position(), rotation() and lossyScale() in one walk up the parents.
  void worldPose(Vec3& position, Quat& rotation, Vec3& lossyScale) const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  Vec3 forward() const { return forwardOf(rotation()); }
  Vec3 up() const { return upOf(rotation()); }
  Vec3 right() const { return rightOf(rotation()); }
  Mat4 localMatrix() const;
  Mat4 worldMatrix() const;

  /// Grows with every change of any transform's local values and of any object's parent
  /// (process-wide). Systems that cache world transforms compare it to skip work when nothing moved.
  static uint64_t changeCount() { return changeCount_; }

 private:
  friend class Object;
  friend class Runtime;
  void touch() {
    ++changeCount_;
    identity_ = kUnknown;
    if (!listed_) noteMoved();
  }
  void noteMoved();
  /// No translation, rotation or scale: the world values pass through it unchanged. Parents of
  /// the lot's objects mostly are, so walks up the parents skip them.
  bool isIdentity() const {
    if (identity_ == kUnknown)
      identity_ = localPosition_ == Vec3(0) && localRotation_ == Quat(1, 0, 0, 0) && localScale_ == Vec3(1) ? kYes : kNo;
    return identity_ == kYes;
  }
  enum : uint8_t { kNo, kYes, kUnknown };
  inline static uint64_t changeCount_ = 0;
  bool listed_ = false;
  mutable uint8_t identity_ = kYes;
  Object& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

class Object final : public Tracked {
 public:
  ~Object() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  /// Marks motion that never ends by itself (a decoration driving round forever): a window draws
  /// what changes only through such objects and their children less often than other changes.
  void setAmbient(bool on) { ambient_ = on; }
  /// This object or one of its ancestors is marked ambient.
  bool inAmbient() const {
    for (const Object* o = this; o; o = o->parent_)
      if (o->ambient_) return true;
    return false;
  }
  /// Runs creation, activation and deactivation calls at once, parents before children.
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Object* parent() const { return parent_; }
  /// Grows with every change of an existing object's parent (process-wide): what was found above
  /// an object stays true while it has not changed.
  static uint64_t parentChanges() { return parentChanges_; }
  size_t childCount() const { return children_.size(); }
  /// Checked: throws SetupError when i is out of range.
  Object& child(size_t i) const;
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  /// Finds a descendant by a relative path "a/b/c" ("" or "." is this object). Null when absent.
  Object* find(std::string_view path);
  /// Path from the scene root, "Canvas/Panel/Button".
  std::string path() const;
  /// Moves this object under another parent (null: a root of `scene`), keeping its local values.
  void setParent(Object* newParent);
  /// Moves this object into a scene, under parent (of that scene) or as one of its roots.
  void moveTo(Scene& scene, Object* parent);

  Scene& scene() const { return *scene_; }
  Runtime& runtime() const;
  bool destroyRequested() const { return destroyRequested_; }

  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  template <class T>
  T* get() const {
    for (auto& b : behaviours_)
      if (auto* t = as<T>(b.get())) return t;
    return nullptr;
  }
  /// Checked: throws SetupError naming the missing type.
  template <class T>
  T& require() const {
    if (T* t = get<T>()) return *t;
    throwMissing(typeid(T).name());
  }
  template <class T>
  std::vector<T*> getAll() const {
    std::vector<T*> out;
    for (auto& b : behaviours_)
      if (auto* t = as<T>(b.get())) out.push_back(t);
    return out;
  }
  /// This object or the nearest ancestor carrying a T.
  template <class T>
  T* getInParents() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  /// This object or any descendant (depth first), active or not.
  template <class T>
  T* getInChildren() const {
    if (T* t = get<T>()) return t;
    for (auto& c : children_)
      if (T* t = c->getInChildren<T>()) return t;
    return nullptr;
  }

  /// Adds a behaviour. On an object active in the hierarchy it is created (and activated if
  /// enabled) at once.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    attachBehaviour(std::move(b));
    return ref;
  }
  Behaviour& attachBehaviour(std::unique_ptr<Behaviour> b);

  std::string describe() const override;

 private:
  friend class Runtime;
  friend class Scene;
  friend class Behaviour;
  Object(Scene& scene, std::string name);

  [[noreturn]] void throwMissing(const char* type) const;
  bool parentActive() const;
  void propagateActivate();
  void propagateDeactivate();
  void detachChild(Object* child, std::unique_ptr<Object>& out);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  bool ambient_ = false;
  Transform transform_{*this};
  /// The behaviour as a T, or null. A final class is its exact type alone: one comparison of types
  /// instead of a search of the behaviour's bases (objects are asked for their parts every frame).
  /// (The behaviour's type is a parameter so that its typeid is looked at only where it is complete.)
  template <class T, class B = Behaviour>
  static T* as(B* b) {
    if constexpr (std::is_final_v<T>)
      return typeid(*b) == typeid(T) ? static_cast<T*>(b) : nullptr;
    else
      return dynamic_cast<T*>(b);
  }

  Object* parent_ = nullptr;
  inline static uint64_t parentChanges_ = 0;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

/// A loaded scene: its root objects. Scenes from the build list carry their index there; the
/// others carry one of the negative indices below.
class Scene {
 public:
  /// The runtime's scene of objects kept across loads.
  static constexpr int kSurvivorsIndex = -1;
  /// A scene loaded from a file or made empty, not from the build list (tests, tools).
  static constexpr int kUnlistedIndex = -2;
  /// The scene a prefab is built in before it joins its target scene.
  static constexpr int kStagingIndex = -3;

  Scene(Runtime& rt, std::string name, int buildIndex) : runtime_(rt), name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Runtime& runtime() const { return runtime_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  /// Creates an object, as a root of this scene or under a parent of it.
  Object& create(std::string name, Object* parent = nullptr);
  /// Finds an object by path from the scene root ("Canvas/Panel"). Null when absent.
  Object* find(std::string_view path) const;
  /// A live scene activates what is added to it; a scene being built does not until made live.
  bool live() const { return live_; }
  void makeLive();

 private:
  friend class Object;
  friend class Runtime;
  Runtime& runtime_;
  std::string name_;
  int buildIndex_;
  bool live_ = false;
  std::vector<std::unique_ptr<Object>> roots_;
};

}  // namespace engine

#pragma once
// Behaviours: the game's code, attached to scene objects and called by the runtime.
//
// Life of a behaviour (see the runtime for the frame order):
//   onCreate       the first time its object is active in the hierarchy (disabled ones too)
//   onActivate     right after creation if enabled, and whenever it becomes enabled and active again
//   onStart        once, at the start of the first frame in which it is enabled and active
//   onUpdate, onLateUpdate   every frame while enabled and active (after onStart)
//   onDeactivate   whenever it stops being enabled-and-active (switched off, disabled, destroyed, unloaded)
//   onDestroy      when it or its object is destroyed or its scene unloaded, if it was created
//   contacts       while its object is active, even when the behaviour is disabled
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Collider;
class Console;
class MainThreadPort;
class Input;
class Prefs;
class Device;
struct Contact;

/// One routine in flight, owned by the runtime's scheduler.
struct RoutineEntry {
  Behaviour* owner = nullptr;
  Routine::Handle handle;
  double startTime = 0;
  uint64_t startFrame = 0;
  uint64_t id = 0;
  bool running = false;
  bool ended = false;
};

class Behaviour : public Tracked {
 public:
  Behaviour() = default;
  ~Behaviour() override;

  Object& object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Runtime& runtime() const { return object_->runtime(); }

  bool enabled() const { return enabled_; }
  /// Enabling on an active object activates at once; disabling deactivates at once.
  void setEnabled(bool on);
  bool activeAndEnabled() const { return activated_; }
  bool created() const { return created_; }
  bool started() const { return started_; }

  /// Registered type name, or the C++ type name when the type is not registered.
  std::string typeName() const;
  std::string describe() const override;

  // Lifecycle, overridden by game code.
  /// Once a scene or prefab file has filled the fields, before any other call and whether or not
  /// the object is active: for storage sized by the fields, made while the scene loads.
  virtual void onLoaded() {}
  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDeactivate() {}
  virtual void onDestroy() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}
  virtual void onTriggerEnter(const Contact&) {}
  /// A 2D UI trigger of this object began to overlap another one.
  virtual void onTrigger2DEnter(Object& /*other*/) {}

  /// Starts a routine; it runs at once up to its first wait. Returns an id for stopRoutine.
  uint64_t startRoutine(Routine routine);
  void stopRoutine(uint64_t id);
  void stopAllRoutines();
  size_t runningRoutines() const;

  /// Calls a registered method of this behaviour after `seconds` of scaled time.
  void invoke(const std::string& method, double seconds);
  /// Same, for any member function.
  template <class T>
  void invoke(void (T::*fn)(), double seconds, std::string name = {}) {
    T* self = static_cast<T*>(this);
    invokeCall([self, fn] { (self->*fn)(); }, seconds, std::move(name));
  }
  void cancelInvoke(const std::string& method = {});
  bool isInvoking(const std::string& method = {}) const;

  /// This behaviour's way in from other threads (engine/main_thread_port.h): every SDK callback for
  /// it is made with port()->callback(...). Main thread; made on first use, cut when the behaviour
  /// is destroyed.
  const std::shared_ptr<MainThreadPort>& port();

  /// Whether the runtime calls onUpdate and onLateUpdate of this behaviour.
  bool takesFrameCalls() const { return frameCalls_; }

  // Engine services, for brevity in game code.
  float deltaTime() const;
  Console& console() const;
  void log(std::string_view line) const;
  Prefs& prefs() const;
  Input& input() const;
  Device& device() const;

 protected:
  /// For a behaviour whose onUpdate and onLateUpdate do nothing (data that systems read, such as
  /// shapes and colliders): set in its constructor, it leaves the frame calls out, so a lot full
  /// of them costs nothing per frame. A type that overrides either call must not set it.
  struct NoFrameCalls {};
  explicit Behaviour(NoFrameCalls) : frameCalls_(false) {}

 private:
  friend class Object;
  friend class Runtime;
  void activate();
  void deactivate();
  void invokeCall(std::function<void()> fn, double seconds, std::string name);

  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool activated_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool frameCalls_ = true;
  int32_t activeIndex_ = -1;
  std::vector<RoutineEntry*> routines_;
  std::shared_ptr<MainThreadPort> port_;
};

}  // namespace engine

#pragma once
// The runtime: time, the frame loop, scenes, routines, delayed calls and the engine services.
//
// Frame order (step()):
//   1. time (frame time = real delta x time scale), main-thread queue drained
//   2. input for the frame, UI pointer handling (button clicks)
//   3. before-first-frame calls
//   4. physics: transforms pushed, detection, contact notifications
//   5. every-frame calls
//   6. timed routines and delayed calls that are due
//   7. late calls, then late systems (2D UI triggers)
//   8. deferred destroys, then a requested scene load
// Rendering is the window backend's business, after step().
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/behaviour.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/repeated_lines.h"

namespace engine {

class Prefs;
class Device;
class MainThreadQueue;
class ConsoleOutlet;
class Runtime;

/// An engine subsystem with a part in the frame (physics, UI pointer handling, 2D triggers).
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void onInput(Runtime&) {}
  virtual void onPhysics(Runtime&) {}
  virtual void onLate(Runtime&) {}
  /// Called when an object is about to be destroyed or switched off, so the system can drop it.
  virtual void onObjectDeactivated(Object&) {}

  // The focus. Something in front of the game (a full-screen ad) can hold it, as another window
  // takes it from the game on a phone: while it does, the frame stands still (Runtime::step).
  /// True while this system holds the focus.
  virtual bool holdsFocus(const Runtime&) const { return false; }
  /// Each frame while this system holds the focus, in place of the game's frame; the frame's
  /// pointer events are in the runtime's input.
  virtual void onFocusHeld(Runtime&) {}
  /// The game lost the focus (true) or got it back (false).
  virtual void onFocusChanged(Runtime&, bool /*lost*/) {}
};

struct TimeState {
  double time = 0;            ///< scaled seconds since the runtime started
  double unscaledTime = 0;    ///< real seconds since the runtime started
  float deltaTime = 0;        ///< scaled seconds of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  uint64_t frame = 0;
};

struct RuntimeOptions {
  std::string assetDir = VEXLOT_ASSET_DIR;
  /// Scene files by build index, relative to assetDir.
  std::vector<std::string> buildList;
  Vec2 screenSize{540, 960};
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // ---- time
  const TimeState& time() const { return time_; }
  float deltaTime() const { return time_.deltaTime; }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

  // ---- frame loop
  /// Runs one frame of `realDelta` real seconds. While a system holds the focus (FrameSystem::
  /// holdsFocus), only real time passes: game time, the main-thread queue, updates, routines and
  /// UI input stand still, and the frame's pointer events go to the holder alone.
  void step(float realDelta);
  /// Whether something in front of the game held the focus in the last frame.
  bool focusLost() const { return focusLost_; }
  static constexpr float kFixedDelta = 1.0f / 60.0f;
  /// Slack in "is it time yet" comparisons of accumulated time, so rounding never costs a frame:
  /// a wait is due this close to its time, a frame count rounds this close to a whole frame.
  static constexpr double kDueSlack = 1e-9;
  static constexpr double kFrameSlack = 1e-6;

  // ---- scenes
  const RuntimeOptions& options() const { return options_; }
  std::string assetPath(const std::string& relative) const;
  /// Asks for a scene load by build index; it happens at the end of the current frame.
  void loadScene(int buildIndex);
  /// Loads a build-index scene now (outside a frame: start-up and tests). Throws SceneError.
  void loadSceneNow(int buildIndex);
  /// Loads a scene file now, in place of the current scene. Throws SceneError.
  void loadSceneFileNow(const std::string& relativePath, int buildIndex = Scene::kUnlistedIndex);
  /// Makes an empty live scene the current one (tests, tools).
  Scene& newScene(const std::string& name = "scene", int buildIndex = Scene::kUnlistedIndex);
  Scene* currentScene() const { return current_.get(); }
  Scene& survivors() { return *survivors_; }
  /// The build index of the load asked for this frame; kNoLoad when none.
  int pendingLoad() const { return pendingLoad_.value_or(kNoLoad); }
  /// Whether the current scene came in after the last frame ran: its before-first-frame calls
  /// have not run yet, so a view drawn now would show it half set up (a level before its cars).
  bool sceneAwaitsFirstFrame() const { return sceneAwaitsFirstFrame_; }
  static constexpr int kNoLoad = -1;
  /// Error of the last load that failed, empty when none.
  const std::string& lastLoadError() const { return lastLoadError_; }
  /// Marks a root object to survive scene loads.
  void keepAcrossLoads(Object& o);
  /// Destroys an object at the end of the frame (deactivation calls run then).
  void destroy(Object& o);
  void destroy(Behaviour& b);

  /// First live behaviour of type T on an active object of any loaded scene, survivors included.
  template <class T>
  T* findObjectOfType() const {
    T* found = nullptr;
    forEachActiveObject([&](Object& o) {
      if (!found) found = o.get<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    forEachActiveObject([&](Object& o) {
      for (T* t : o.getAll<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  /// Objects of all loaded scenes active in the hierarchy, depth first; stop by returning false.
  void forEachActiveObject(const std::function<bool(Object&)>& fn) const;
  /// Finds an object by path in the current scene, then among survivors.
  Object* find(std::string_view path) const;

  // ---- services
  Console& console() { return *console_; }
  /// Error lines from any thread while this runtime lives (engine/console_outlet.h).
  const std::shared_ptr<ConsoleOutlet>& consoleOutlet();
  Input& input() { return input_; }
  Prefs& prefs();
  void setPrefs(std::shared_ptr<Prefs> p) { prefs_ = std::move(p); }
  Device& device();
  void setDevice(std::shared_ptr<Device> d) { device_ = std::move(d); }
  MainThreadQueue& mainThread() { return *mainThread_; }
  Vec2 screenSize() const { return options_.screenSize; }
  void setScreenSize(Vec2 s) { options_.screenSize = s; }

  /// A subsystem of the runtime, made on first use and kept for the runtime's life.
  template <class T>
  T& system() {
    auto key = std::type_index(typeid(T));
    auto it = systemIndex_.find(key);
    if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    systemIndex_[key] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* findSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  /// The error boundary every phase runs game code in. Runs fn as the operation `operation` of
  /// behaviour b (null: the engine's own work): a SetupError, or any other exception, becomes one
  /// error line naming behaviour, object, operation and cause, and is swallowed, so one faulty
  /// behaviour never stops the frame. Returns false when fn threw.
  /// A checked Ref that fails names the field of b holding it and b's scene, and says what to do.
  /// The same line again within a second of frames is held back and counted; one line with the
  /// count closes the run (RepeatedLines).
  template <class F>
  bool guard(Behaviour* b, std::string_view operation, F&& fn) {
    return boundary(std::forward<F>(fn), [&](const std::exception& e) { reportFailure(b, operation, e); });
  }
  bool guarded(Behaviour* b, std::string_view operation, void (Behaviour::*fn)()) {
    return guard(b, operation, [b, fn] { (b->*fn)(); });
  }

  /// Main-thread work for behaviour `target`, from any thread: runs at the start of a frame, inside
  /// the error boundary, and is dropped silently if `target` is gone by then. Shorthand for
  /// mainThread().post(target, fn).
  void post(Ref<Behaviour> target, std::function<void()> fn);
  /// Runs the main-thread work posted so far, as the start of a frame does. Returns how many
  /// tasks ran. For the frame itself and for tests that let an SDK settle between two frames.
  size_t runPostedWork();

  /// The objects whose own transform (or parent) changed since the last call, each once; dead
  /// ones test false. The physics world takes them to bring only moved colliders up to date.
  /// `out` is cleared and refilled (its storage is reused).
  void takeMoved(std::vector<Ref<Object>>& out);
  void noteMoved(Object& o);

  // ---- introspection for tests and benchmarks
  /// Active behaviours that take frame calls (see Behaviour::takesFrameCalls).
  size_t activeBehaviourCount() const;
  size_t routineCount() const;
  size_t delayedCallCount() const { return delayed_.size(); }

 private:
  friend class Behaviour;
  friend class Object;

  struct DelayedCall {
    Ref<Behaviour> target;
    std::function<void()> fn;
    std::string name;
    double due;
    uint64_t frame;
  };

  /// Runs fn; an exception from it is handed to onError and goes no further.
  template <class F, class E>
  static bool boundary(F&& fn, E&& onError) {
    try {
      std::forward<F>(fn)();
      return true;
    } catch (const std::exception& e) {
      onError(e);
    } catch (...) {
      onError(std::runtime_error("unknown exception"));
    }
    return false;
  }
  void reportFailure(Behaviour* b, std::string_view operation, const std::exception& e);
  void writeRepeats(const std::string& line, uint64_t repeats);

  void onActivated(Behaviour& b);
  void onDeactivated(Behaviour& b);
  void objectDeactivated(Object& o);
  uint64_t addRoutine(Behaviour& b, Routine r);
  void resumeRoutine(RoutineEntry& e);
  void endRoutine(RoutineEntry& e);
  void runStarts();
  void runUpdates(bool late);
  void runRoutines();
  void runDelayedCalls();
  void flushDestroys();
  void unloadScene(std::unique_ptr<Scene>& scene);
  void destroyTree(Object& o);
  void compactActive();
  void installScene(std::unique_ptr<Scene> scene);

  RuntimeOptions options_;
  TimeState time_;
  std::unique_ptr<Console> console_;
  Input input_;
  std::shared_ptr<Prefs> prefs_;
  std::shared_ptr<Device> device_;
  std::unique_ptr<MainThreadQueue> mainThread_;
  std::shared_ptr<ConsoleOutlet> consoleOutlet_;

  std::unique_ptr<Scene> current_;
  std::unique_ptr<Scene> survivors_;
  std::optional<int> pendingLoad_;  // any index, so that a bad one is reported when the load runs
  bool focusLost_ = false;
  bool sceneAwaitsFirstFrame_ = false;
  std::string lastLoadError_;
  RepeatedLines repeatedErrors_;

  std::vector<Behaviour*> active_;
  bool activeDirty_ = false;
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  bool routinesDirty_ = false;
  uint64_t nextRoutineId_ = 1;
  std::vector<DelayedCall> delayed_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Object>> moved_;
  std::vector<Ref<Behaviour>> destroyBehaviourQueue_;

  std::vector<std::unique_ptr<FrameSystem>> systems_;
  std::map<std::type_index, FrameSystem*> systemIndex_;
};

}  // namespace engine

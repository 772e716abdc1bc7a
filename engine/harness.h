#pragma once
// The headless runtime as tests, tools and the headless game drive it: fixed 1/60 s frames,
// simulated time, taps and button clicks through real pointer events. Web requests of the process
// reach loopback addresses only once a harness exists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace engine {

struct HarnessOptions {
  /// Where the preferences store lives; empty: a fresh temporary folder, removed afterwards. The
  /// folder is locked for the harness's life (DataDirLock): a second harness or game process on
  /// it throws DataDirBusy, and a store that cannot be opened throws StoreError.
  std::string dataDir;
  /// Echo console lines to stdout (off in tests, to keep their output readable).
  bool echoConsole = false;
  /// The keys a damaged store hands to the fresh one when it is repaired (Prefs::open); empty:
  /// every key.
  std::vector<std::string> knownPrefKeys{};
};

class DataDirLock;

class Harness {
 public:
  explicit Harness(RuntimeOptions options = {}, HarnessOptions harness = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Runtime& runtime() { return *runtime_; }
  Console& console() { return runtime_->console(); }
  Prefs& prefs() { return runtime_->prefs(); }
  Device& device() { return runtime_->device(); }
  const std::string& dataDir() const { return dataDir_; }

  /// Loads a scene by build index (or a scene file) now, outside a frame.
  void loadScene(int buildIndex) { runtime_->loadSceneNow(buildIndex); }
  void loadSceneFile(const std::string& relativePath) { runtime_->loadSceneFileNow(relativePath); }

  /// Runs n fixed frames, fewer when a stop is asked for (quitRequested(), SIGINT or SIGTERM).
  void stepFrames(int n = 1);
  /// Runs fixed frames until `seconds` more of real time have passed (rounded to whole frames).
  void advance(double seconds);
  /// Runs frames until pred holds or maxSeconds of real time have passed; returns whether it held.
  /// A requested stop ends it early.
  bool runUntil(const std::function<bool()>& pred, double maxSeconds);

  /// A tap (pointer down and up) at a screen point, in the next frame, which is run.
  void tap(Vec2 screen);
  /// Pointer down or up at a screen point, applied in the next frame (not run).
  void press(Vec2 screen);
  void release(Vec2 screen);
  /// Clicks the UI button at an object path: finds the centre of its rectangle on screen and taps
  /// there, so hit testing decides what is clicked. Returns false when the object is missing, not
  /// a button, or not active.
  bool click(const std::string& buttonPath);
  /// Screen point of the centre of a UI object's rectangle; false when it has none.
  bool screenCentre(const std::string& path, Vec2& out);

  /// Work posted as if from another thread; it runs at the start of the next frame.
  void post(std::function<void()> fn);
  /// The same, for a behaviour: dropped if the behaviour is gone when the next frame starts.
  void post(Ref<Behaviour> target, std::function<void()> fn);
  /// Runs what other threads have posted so far now, between two frames, as the next frame's
  /// start would; returns how many tasks ran. Lets a test settle an SDK's back-and-forth (its
  /// answer hops to the main thread, which asks again) without frames going by.
  size_t runPosted() { return runtime_->runPostedWork(); }

  /// The UI module installs how a UI object's screen rectangle is found.
  using Locator = std::function<bool(Runtime&, Object&, Vec2&)>;
  static void setLocator(Locator l);

 private:
  void removeOwnDataDir();
  std::string dataDir_;
  bool ownsDataDir_ = false;
  std::unique_ptr<DataDirLock> lock_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace engine

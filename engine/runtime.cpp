/*
 * Drives the game frame by frame: step advances time, then runs posted work, input, starts,
 * physics, updates, routines, delayed calls and late updates, and ends with destroys and a
 * requested scene load. Activation feeds two lists the frame works through, the update list and
 * the start queue. Failures go to reportFailure, which writes a console line and holds back
 * repeats. destroy and loadScene only queue their request, so the frame's loops can finish first.
 * A second scene, survivors_, stands beside the current one and outlasts scene changes.
 */
#include "engine/runtime.h"

#include <algorithm>

#include "engine/console_outlet.h"
#include "engine/device.h"
#include "engine/main_thread_queue.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

namespace engine {

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), console_(std::make_unique<Console>()), mainThread_(std::make_unique<MainThreadQueue>()) {
  // Live before any scene is installed, so keepAcrossLoads has a place to move objects to from the
  // first scene on.
  survivors_ = std::make_unique<Scene>(*this, "survivors", Scene::kSurvivorsIndex);
  survivors_->makeLive();
}

Runtime::~Runtime() {
  // The outlet is shared and may outlive this runtime, while the console it refers to does not, so
  // it is cut before anything is torn down.
  if (consoleOutlet_) consoleOutlet_->cut();
  if (current_) unloadScene(current_);
  if (survivors_) unloadScene(survivors_);
  // Routines whose owners are gone still hold coroutine frames.
  for (auto& e : routines_)
    if (e->handle) e->handle.destroy();
  routines_.clear();
  // Comes after the scenes are unloaded, so that failures from their destroy callbacks are counted
  // too; console_ still exists, since members go only after this body.
  repeatedErrors_.endAll([this](const std::string& line, uint64_t n) { writeRepeats(line, n); });
}

const std::shared_ptr<ConsoleOutlet>& Runtime::consoleOutlet() {
  if (!consoleOutlet_) consoleOutlet_ = std::make_shared<ConsoleOutlet>(*console_);
  return consoleOutlet_;
}

std::string Runtime::assetPath(const std::string& relative) const {
  // A path starting with a slash is taken as absolute; "ui/a.png" with the asset directory "data"
  // becomes "data/ui/a.png".
  if (!relative.empty() && relative.front() == '/') return relative;
  return options_.assetDir + "/" + relative;
}

Prefs& Runtime::prefs() {
  // Without a store set beforehand, the first use makes one that lives in memory.
  if (!prefs_) prefs_ = Prefs::inMemory();
  return *prefs_;
}

Device& Runtime::device() {
  if (!device_) {
    device_ = std::make_shared<Device>(console_.get());
    device_->setSimulateOpen(true);
  }
  return *device_;
}

// ---- the error boundary

namespace {

// The cause of a failed checked Ref: which of b's fields holds it, the scene to fix, and how.
std::string refCause(const Behaviour& b, const Object* object, const RefError& e) {
  // typeid on the reference gives the behaviour's actual class, which is the one whose fields can
  // be looked up.
  const TypeInfo* type = TypeRegistry::instance().find(std::type_index(typeid(b)));
  const std::optional<std::string> field = type ? type->fieldAt(b, e.ref()) : std::nullopt;
  std::string cause = field ? "field '" + *field + "' " + (e.unset() ? "is not set" : "points at a destroyed object") : e.what();
  if (object) cause += " (scene '" + object->scene().name() + "')";
  // Without a field name there is nothing definite to advise, so the error's own text and the
  // scene must do.
  if (!field) return cause;
  return cause + (e.unset() ? ": give it an object path in the scene file"
                            : ": test it (if (" + *field + ")) before use, or keep its target alive");
}

}  // namespace

void Runtime::reportFailure(Behaviour* b, std::string_view operation, const std::exception& e) {
  const auto* refError = dynamic_cast<const RefError*>(&e);
  std::string line = b ? b->describe() : std::string("engine");
  line.append(": ").append(operation).append(": ").append(b && refError ? refCause(*b, b->object_, *refError) : e.what());
  // Repeats are recognised by the whole text, so a line that holds a changing value starts a new
  // run each time. The same failure in frames 10, 11 and 12 is written twice and then only
  // counted.
  if (repeatedErrors_.admit(line, time_.frame)) console_->error(line);
}

void Runtime::writeRepeats(const std::string& line, uint64_t repeats) { console_->error(RepeatedLines::closingLine(line, repeats)); }

void Runtime::post(Ref<Behaviour> target, std::function<void()> fn) { mainThread_->post(target, std::move(fn)); }

size_t Runtime::runPostedWork() {
  return mainThread_->drain([this](Behaviour* target, MainThreadQueue::Task& task) { guard(target, "main-thread task", task); });
}

// ---- active lists

void Runtime::onActivated(Behaviour& b) {
  // activeIndex_ remembers the slot, so that onDeactivated finds it without a search. A behaviour
  // without frameCalls_ stays out of this list but still gets its start below.
  if (b.frameCalls_) {
    b.activeIndex_ = static_cast<int32_t>(active_.size());
    active_.push_back(&b);
  }
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    startQueue_.emplace_back(&b);
  }
}

void Runtime::onDeactivated(Behaviour& b) {
  if (b.activeIndex_ >= 0 && static_cast<size_t>(b.activeIndex_) < active_.size() && active_[b.activeIndex_] == &b) {
    // The slot is emptied and not erased, because runUpdates may be walking the list by index;
    // compactActive closes the gaps later.
    active_[b.activeIndex_] = nullptr;
    activeDirty_ = true;
  }
  b.activeIndex_ = -1;
}

void Runtime::compactActive() {
  if (!activeDirty_) return;
  // Slides the live entries down in their order and renumbers them. With slots A, null, B, the
  // entry B moves to slot 1 and its activeIndex_ changes from 2 to 1.
  size_t w = 0;
  for (size_t r = 0; r < active_.size(); ++r) {
    if (Behaviour* b = active_[r]) {
      b->activeIndex_ = static_cast<int32_t>(w);
      active_[w++] = b;
    }
  }
  active_.resize(w);
  activeDirty_ = false;
}

size_t Runtime::activeBehaviourCount() const {
  return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](Behaviour* b) { return b != nullptr; }));
}

void Runtime::noteMoved(Object& o) {
  // Nobody may be taking the list (no physics world): keep it from growing with dead objects.
  if (moved_.size() >= 4096) std::erase_if(moved_, [](const Ref<Object>& r) { return !r; });
  moved_.emplace_back(&o);
}

void Runtime::takeMoved(std::vector<Ref<Object>>& out) {
  // Swapping hands over the whole list and leaves the caller's emptied vector here, so its storage
  // is used again.
  out.clear();
  out.swap(moved_);
  for (auto& r : out)
    if (Object* o = r.get()) o->transform().listed_ = false;
}

void Runtime::objectDeactivated(Object& o) {
  for (auto& s : systems_) s->onObjectDeactivated(o);
}

// ---- the frame

void Runtime::step(float realDelta) {
  // 1. time
  ++time_.frame;
  // Cleared even when the focus is held and the rest of the frame is skipped.
  sceneAwaitsFirstFrame_ = false;
  time_.unscaledDeltaTime = realDelta;
  time_.unscaledTime += realDelta;
  FrameSystem* holder = nullptr;
  for (auto& s : systems_)
    if (s->holdsFocus(*this)) {
      holder = s.get();
      break;
    }
  // Systems hear of the focus only when it is lost or comes back, not in each frame it is held.
  if ((holder != nullptr) != focusLost_) {
    focusLost_ = holder != nullptr;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onFocusChanged(*this, focusLost_);
  }
  if (holder) {
    // The game stands still behind what holds the focus; work posted meanwhile waits for it.
    time_.deltaTime = 0;
    input_.beginFrame();
    holder->onFocusHeld(*this);
    console_->flush();
    // Returning here also leaves queued destroys and a pending load for the first frame that runs
    // in full. The frame number and unscaledTime have moved on, but time has not.
    return;
  }
  // Routines and delayed calls measure this scaled time: at a timeScale of 0.5, a real 0.02 s adds
  // 0.01 s.
  time_.deltaTime = realDelta * time_.timeScale;
  time_.time += time_.deltaTime;
  runPostedWork();

  // 2. input and UI pointer handling
  input_.beginFrame();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onInput(*this);

  // 3. before-first-frame calls
  runStarts();

  // 4. physics
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onPhysics(*this);

  // 5. every frame
  runUpdates(false);

  // 6. routines and delayed calls
  runRoutines();
  runDelayedCalls();

  // 7. late
  runUpdates(true);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onLate(*this);

  // 8. end of frame
  flushDestroys();
  if (pendingLoad_) {
    int index = *pendingLoad_;
    // Emptied before loading, so a loadScene call made while the new scene comes to life is kept
    // for the end of a later frame.
    pendingLoad_.reset();
    boundary([&] { loadSceneNow(index); },
             [&](const std::exception& e) {
               lastLoadError_ = e.what();
               console_->error(lastLoadError_);
             });
  }
  // Runs after the destroys and the load, so failures from those still count for this frame.
  repeatedErrors_.endFrame(time_.frame, [this](const std::string& line, uint64_t n) { writeRepeats(line, n); });
  console_->flush();
}

void Runtime::runStarts() {
  // A start may activate further behaviours. They land in the fresh queue and are started by the
  // next pass, still before this frame's physics and updates.
  while (!startQueue_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(startQueue_);
    for (auto& r : batch) {
      Behaviour* b = r.get();
      if (!b) continue;
      // Cleared even when the behaviour is skipped as inactive, so that its next activation can
      // queue it again.
      b->startQueued_ = false;
      if (b->started_ || !b->activated_) continue;
      // Set before the call: a start that throws is not run again, and switching the object off
      // and on inside it does not queue a second one.
      b->started_ = true;
      guarded(b, "start", &Behaviour::onStart);
    }
  }
}

void Runtime::runUpdates(bool late) {
  compactActive();
  // Behaviours activated during the loop wait for their start, next frame.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = active_[i];
    if (!b || !b->started_) continue;
    if (late)
      guard(b, "late update", [b] { b->onLateUpdate(); });
    else
      guard(b, "update", [b] { b->onUpdate(); });
  }
}

// ---- routines

uint64_t Runtime::addRoutine(Behaviour& b, Routine r) {
  Routine::Handle h = r.release();
  // An empty Routine gets no entry and the id 0.
  if (!h) return 0;
  auto entry = std::make_unique<RoutineEntry>();
  entry->owner = &b;
  entry->handle = h;
  entry->id = nextRoutineId_++;
  RoutineEntry& e = *entry;
  // Listed with the runtime and the owner before the first step, because that step runs at once
  // and may already stop the routine. The entry is held by pointer, so e stays valid when
  // routines_ grows.
  routines_.push_back(std::move(entry));
  b.routines_.push_back(&e);
  resumeRoutine(e);
  return e.id;
}

void Runtime::resumeRoutine(RoutineEntry& e) {
  auto& promise = e.handle.promise();
  // Cleared so that an old wait cannot be read again; a coroutine that suspends without setting
  // one is due in the next frame.
  promise.wait = Routine::WaitKind::None;
  e.running = true;
  e.handle.resume();
  e.running = false;
  // The promise stores what the coroutine threw. It is thrown again inside guard so that it is
  // handled with the owner and the operation known; the coroutine is done by then and ends below.
  if (promise.error) {
    std::exception_ptr err = promise.error;
    promise.error = nullptr;
    guard(e.owner, "routine step", [&] { std::rethrow_exception(err); });
  }
  // ended is set when the routine was stopped during its own step. endRoutine could not destroy
  // the frame then and does so now.
  if (e.handle.done() || e.ended) {
    endRoutine(e);
    return;
  }
  // Each wait counts from the frame in which it began, not from the moment the last one was due.
  e.startTime = time_.time;
  e.startFrame = time_.frame;
}

void Runtime::endRoutine(RoutineEntry& e) {
  if (e.owner) {
    auto& list = e.owner->routines_;
    // Taken off the owner's list first, so the owner keeps no pointer to an entry that will be
    // erased.
    list.erase(std::remove(list.begin(), list.end(), &e), list.end());
    e.owner = nullptr;
  }
  e.ended = true;
  routinesDirty_ = true;
  // A coroutine that is running (it stopped itself, or switched its own object off) is destroyed
  // by the scheduler once it has suspended.
  if (!e.running && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void Runtime::runRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    // A routine started earlier in this frame, say from an update, has had its first step; without
    // this test nextFrame would resume it in the same frame.
    if (e.ended || e.startFrame == time_.frame) continue;
    auto& p = e.handle.promise();
    bool due = false;
    switch (p.wait) {
      // A wait of 0.3 begun at time 2.0 is due in the first frame whose time reaches 2.3, less the
      // slack for rounding.
      case Routine::WaitKind::Seconds: due = time_.time - e.startTime + kDueSlack >= p.seconds; break;
      case Routine::WaitKind::NextFrame: due = true; break;
      case Routine::WaitKind::Until: {
        // Starts as false, so a condition that throws leaves the routine waiting.
        bool ok = false;
        guard(e.owner, "routine condition", [&] { ok = !p.until || p.until(); });
        due = ok;
        break;
      }
      case Routine::WaitKind::None: due = true; break;
    }
    if (due) resumeRoutine(e);
  }
  // Entries are erased only here, after the loop, which keeps the indexes and references above
  // valid while routines end each other.
  if (routinesDirty_) {
    for (auto& e : routines_)
      if (e->ended && e->running == false && e->handle) {
        e->handle.destroy();
        e->handle = {};
      }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->ended && !e->handle; }),
                    routines_.end());
    routinesDirty_ = false;
  }
}

size_t Runtime::routineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->ended; }));
}

// ---- delayed calls

void Runtime::runDelayedCalls() {
  // The frame test keeps a call with no delay from running in the frame that added it.
  auto due = [this](const DelayedCall& d) { return d.frame != time_.frame && time_.time - d.due + kDueSlack >= 0; };
  // Most frames nothing is due: leave the list untouched then.
  if (std::none_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) { return !d.target || due(d); })) return;
  // Calls added while these run are kept for a later frame.
  std::vector<DelayedCall> now;
  // Calls to keep move to the front, those due or without a target to the back. Both groups keep
  // their order, so calls due together run in list order, not by due time.
  auto split = std::stable_partition(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) { return d.target && !due(d); });
  for (auto it = split; it != delayed_.end(); ++it)
    if (it->target) now.push_back(std::move(*it));
  delayed_.erase(split, delayed_.end());
  for (auto& d : now) {
    Behaviour* b = d.target.get();
    // Checked again because an earlier call in this batch may have removed the target.
    if (!b) continue;
    guard(b, "delayed call " + d.name, d.fn);
  }
}

// ---- destroying and loading

void Runtime::destroy(Object& o) {
  // A second request for the same object in a frame is ignored, so it is queued once.
  if (o.destroyRequested_) return;
  o.destroyRequested_ = true;
  destroyQueue_.emplace_back(&o);
}

void Runtime::destroy(Behaviour& b) { destroyBehaviourQueue_.emplace_back(&b); }

void Runtime::destroyTree(Object& o) {
  // onDestroy goes only to behaviours that were created, a parent's before its children's.
  for (auto& b : o.behaviours_)
    if (b->created_) guarded(b.get(), "destroy", &Behaviour::onDestroy);
  for (auto& c : o.children_) destroyTree(*c);
}

void Runtime::flushDestroys() {
  // An onDestroy may ask for more to be destroyed; the loop goes on until both queues are empty,
  // all in the same frame.
  while (!destroyQueue_.empty() || !destroyBehaviourQueue_.empty()) {
    std::vector<Ref<Behaviour>> behaviours;
    behaviours.swap(destroyBehaviourQueue_);
    for (auto& r : behaviours) {
      Behaviour* b = r.get();
      if (!b) continue;
      b->stopAllRoutines();
      // Deactivation comes before onDestroy, and stopping the routines before both.
      if (b->activated_) b->deactivate();
      if (b->created_) guarded(b, "destroy", &Behaviour::onDestroy);
      auto& list = b->object_->behaviours_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == b; });
      if (it != list.end()) list.erase(it);
    }
    std::vector<Ref<Object>> objects;
    objects.swap(destroyQueue_);
    for (auto& r : objects) {
      Object* o = r.get();
      if (!o) continue;
      o->propagateDeactivate();
      destroyTree(*o);
      std::unique_ptr<Object> owned;
      o->detachChild(o, owned);
    }
  }
  compactActive();
}

void Runtime::unloadScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  // The whole scene is switched off before the first onDestroy runs, so no object in it is still
  // active by then.
  for (size_t i = 0; i < scene->roots_.size(); ++i) scene->roots_[i]->propagateDeactivate();
  for (auto& r : scene->roots_) destroyTree(*r);
  scene.reset();
  // Delayed calls whose targets went with the scene test false and are dropped here.
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return !d.target; }), delayed_.end());
  // These references test false only once the scene is gone, so this has to follow the reset.
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](auto& r) { return !r; }), startQueue_.end());
  compactActive();
}

void Runtime::keepAcrossLoads(Object& o) {
  // The whole tree moves, not just o, since a child cannot stay under a parent that is unloaded.
  Object* root = &o;
  while (root->parent_) root = root->parent_;
  if (&root->scene() == survivors_.get()) return;
  root->moveTo(*survivors_, nullptr);
}

// Only the last request before the end of the frame counts; a later index replaces an earlier one.
void Runtime::loadScene(int buildIndex) { pendingLoad_ = buildIndex; }

void Runtime::installScene(std::unique_ptr<Scene> scene) {
  // The old scene gets its destroy callbacks and is gone before any object of the new one goes
  // live.
  unloadScene(current_);
  current_ = std::move(scene);
  sceneAwaitsFirstFrame_ = true;
  lastLoadError_.clear();
  current_->makeLive();
}

void Runtime::loadSceneNow(int buildIndex) {
  // The negative test has to come first: cast to size_t, -1 would become a huge index.
  if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= options_.buildList.size())
    throw SceneError("scene build index " + std::to_string(buildIndex) + " is not in the build list (" +
                     std::to_string(options_.buildList.size()) + " scenes)");
  loadSceneFileNow(options_.buildList[static_cast<size_t>(buildIndex)], buildIndex);
}

void Runtime::loadSceneFileNow(const std::string& relativePath, int buildIndex) {
  // Build the new scene completely before the old one goes: a broken file leaves the game as it was.
  SceneLoader loader(*this);
  std::unique_ptr<Scene> scene = loader.loadScene(relativePath, buildIndex);
  installScene(std::move(scene));
}

Scene& Runtime::newScene(const std::string& name, int buildIndex) {
  installScene(std::make_unique<Scene>(*this, name, buildIndex));
  return *current_;
}

void Runtime::forEachActiveObject(const std::function<bool(Object&)>& fn) const {
  // Visits a parent before its children and skips everything below an inactive object. A false
  // from fn passes up through each level and ends the walk over both scenes; the lambda takes
  // itself as self to recurse.
  auto walk = [&](auto& self, Object& o) -> bool {
    if (!o.activeInHierarchy()) return true;
    if (!fn(o)) return false;
    for (auto& c : o.children())
      if (!self(self, *c)) return false;
    return true;
  };
  for (Scene* s : {current_.get(), survivors_.get()}) {
    if (!s) continue;
    for (auto& r : s->roots())
      if (!walk(walk, *r)) return;
  }
}

Object* Runtime::find(std::string_view path) const {
  // The current scene wins when both scenes have an object at the same path.
  if (current_)
    if (Object* o = current_->find(path)) return o;
  return survivors_ ? survivors_->find(path) : nullptr;
}

}  // namespace engine

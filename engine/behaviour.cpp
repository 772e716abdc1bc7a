/*
 * Joins a behaviour's enable switch, routines and delayed calls to the runtime, which holds the
 * queues. A change of the enabled flag leads to activate() or deactivate(); each sets activated_,
 * tells the runtime, then runs the game's hook through guarded(). Delayed calls sit in the
 * runtime's delayed_ list and are found again by target and name. Whatever uses runtime() needs
 * object_ set first.
 */
#include "engine/behaviour.h"

#include <algorithm>

#include "engine/contact.h"
#include "engine/main_thread_port.h"
#include "engine/main_thread_queue.h"
#include "engine/registry.h"
#include "engine/runtime.h"

namespace engine {

const std::string& Contact::otherTag() const { return otherObject->tag(); }

Behaviour::~Behaviour() {
  if (port_) port_->cut();
  // The runtime deactivates before it destroys; this only covers a behaviour freed by its owner
  // without going through the runtime (tests that drop a whole runtime).
  for (RoutineEntry* e : routines_) {
    // The scheduler owns the entries, so they are only marked as ended here, not freed.
    e->owner = nullptr;
    e->ended = true;
  }
}

const std::shared_ptr<MainThreadPort>& Behaviour::port() {
  if (!port_) port_ = std::make_shared<MainThreadPort>(runtime().mainThread(), Ref<Behaviour>(this));
  return port_;
}

std::string Behaviour::typeName() const {
  if (const TypeInfo* t = TypeRegistry::instance().find(std::type_index(typeid(*this)))) return t->name;
  return typeid(*this).name();
}

std::string Behaviour::describe() const {
  return typeName() + " on '" + (object_ ? object_->path() : std::string("?")) + "'";
}

// Before creation, or without an object, only the flag changes.
void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!object_) return;
  if (on) {
    if (object_->activeInHierarchy() && created_ && !activated_) activate();
  } else if (activated_) {
    deactivate();
  }
}

void Behaviour::activate() {
  // Set before the hook runs, so onActivate may call setEnabled(false) and be deactivated
  // properly.
  activated_ = true;
  Runtime& rt = runtime();
  rt.onActivated(*this);
  rt.guarded(this, "activate", &Behaviour::onActivate);
}

void Behaviour::deactivate() {
  // Cleared first, so disabling from inside onDeactivate cannot run the hook a second time.
  activated_ = false;
  Runtime& rt = runtime();
  rt.onDeactivated(*this);
  rt.guarded(this, "deactivate", &Behaviour::onDeactivate);
}

uint64_t Behaviour::startRoutine(Routine routine) { return runtime().addRoutine(*this, std::move(routine)); }

void Behaviour::stopRoutine(uint64_t id) {
  for (RoutineEntry* e : routines_)
    if (e->id == id) runtime().endRoutine(*e);
}

void Behaviour::stopAllRoutines() {
  if (routines_.empty()) return;
  Runtime& rt = runtime();
  // Iterates over a copy, so the loop holds even if ending a routine changes routines_.
  auto copy = routines_;
  for (RoutineEntry* e : copy) rt.endRoutine(*e);
}

size_t Behaviour::runningRoutines() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](RoutineEntry* e) { return !e->ended; }));
}

void Behaviour::invoke(const std::string& method, double seconds) {
  const TypeInfo* t = TypeRegistry::instance().find(std::type_index(typeid(*this)));
  const MethodInfo* m = t ? t->method(method) : nullptr;
  // An unknown name throws here, at the call, not when the delay has passed.
  if (!m) throw SetupError("no callable method '" + method + "' on " + typeName());
  MethodInfo::Call call = m->call;
  invokeCall([this, call] { call(*this, MethodArg{}); }, seconds, method);
}

void Behaviour::invokeCall(std::function<void()> fn, double seconds, std::string name) {
  Runtime& rt = runtime();
  // The due time is absolute: 1.5 seconds asked for at time 10 gives 11.5.
  rt.delayed_.push_back({Ref<Behaviour>(this), std::move(fn), std::move(name), rt.time_.time + seconds, rt.time_.frame});
}

void Behaviour::cancelInvoke(const std::string& method) {
  auto& list = runtime().delayed_;
  // Entries lose their target but stay in the list, so its positions do not shift. An empty method
  // matches every call of this behaviour, and is the only way to reach one queued without a name.
  for (auto& d : list)
    if (d.target.get() == this && (method.empty() || d.name == method)) d.target.reset();
}

bool Behaviour::isInvoking(const std::string& method) const {
  for (auto& d : runtime().delayed_)
    if (d.target.get() == this && (method.empty() || d.name == method)) return true;
  return false;
}

float Behaviour::deltaTime() const { return runtime().deltaTime(); }
Console& Behaviour::console() const { return runtime().console(); }
void Behaviour::log(std::string_view line) const { runtime().console().log(line); }
Prefs& Behaviour::prefs() const { return runtime().prefs(); }
Input& Behaviour::input() const { return runtime().input(); }
Device& Behaviour::device() const { return runtime().device(); }

}  // namespace engine

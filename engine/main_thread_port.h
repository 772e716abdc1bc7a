#pragma once
// The one way from another thread into game state. Every SDK callback enters through the port of
// the behaviour it is for (Behaviour::port(), made on the main thread): port->callback(operation,
// fn) is a callable, safe on any thread, that copies its arguments into a task on the main-thread
// queue, tied to the behaviour. At the start of the next frame the task runs fn inside the error
// boundary as `operation` (an exception is one error line naming the behaviour, its object and
// the operation), and only if the behaviour is still alive: no behaviour code ever runs on the
// SDK's thread. The behaviour cuts its port when it is destroyed, so a callback that arrives
// later, even after the runtime is gone, touches nothing.
//
// Like EnTT's queued events (enqueue from anywhere, delivered once a tick): nothing here runs a
// callback at once.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "engine/ref.h"

namespace engine {

class Behaviour;
class MainThreadQueue;

class MainThreadPort : public std::enable_shared_from_this<MainThreadPort> {
 public:
  /// Main thread: the port of `owner`, posting to `queue`.
  MainThreadPort(MainThreadQueue& queue, Ref<Behaviour> owner) : queue_(&queue), owner_(owner) {}

  /// Any thread. Queues fn for the owner, to run as `operation`; false (fn dropped) once cut.
  bool post(std::string operation, std::function<void()> fn);

  /// A callable for an SDK, safe on any thread: each call posts fn(args...) with copies of the
  /// arguments. Args are the callable's parameter types; fn takes them as const references.
  template <class... Args, class Fn>
  std::function<void(Args...)> callback(std::string operation, Fn fn) {
    return [port = shared_from_this(), operation = std::move(operation), fn = std::move(fn)](Args... args) {
      port->post(operation, [fn, copied = std::make_tuple(std::move(args)...)] { std::apply(fn, copied); });
    };
  }

  /// Main thread: closes the port; later posts are dropped. The owner does this when destroyed.
  void cut();
  bool isOpen() const;

 private:
  mutable std::mutex mutex_;
  MainThreadQueue* queue_;
  Ref<Behaviour> owner_;  ///< made on the main thread; copied, never looked up, elsewhere
};

}  // namespace engine

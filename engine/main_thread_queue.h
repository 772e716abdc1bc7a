#pragma once
// The one way for work from other threads (SDK callbacks, web requests) to reach game state:
// post() from any thread, drained by the runtime on the main thread at the start of each frame,
// each task inside the runtime's error boundary.
//
// Work done for a behaviour is posted tied to it: post(Ref<Behaviour>, fn). If the behaviour is
// gone (destroyed, or its scene unloaded) when the queue drains, the task is dropped without a
// word, so a callback arriving late never reaches a dead screen. Make the Ref on the main thread
// (where the behaviour is known to be alive) and hand it to the worker; copying it is safe anywhere.
#include <functional>
#include <mutex>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Behaviour;

class MainThreadQueue {
 public:
  using Task = std::function<void()>;
  /// How the drain runs one task: the behaviour it is for (null when untied) and the task.
  using Runner = std::function<void(Behaviour* target, Task& task)>;

  /// Work for no behaviour in particular: it always runs.
  void post(Task fn);
  /// Work for `target`: it runs only if `target` is still alive when the queue drains.
  void post(Ref<Behaviour> target, Task fn);

  /// Main thread only. Runs everything posted so far (work posted while draining waits for the
  /// next drain), each task through `run` when given. Tasks whose behaviour is gone are dropped.
  /// Returns the number of tasks run.
  size_t drain(const Runner& run = {});
  size_t pending() const;

 private:
  struct Entry {
    Task fn;
    Ref<Behaviour> target;
    bool tied = false;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> pending_;
};

}  // namespace engine

#pragma once
// Where the sandbox runs its callbacks: its own worker threads, as a device's SDK does, or the
// calling thread in builds without threads. The seam is this one class.
#include <functional>
#include <memory>
#include <vector>

namespace sdk::ads::sandbox {

class Dispatcher {
 public:
  using Task = std::function<void()>;
  virtual ~Dispatcher() = default;
  /// Runs every task of the batch and returns once all have run. Tasks given to one worker run
  /// in order; with several workers a batch is spread over them (each task runs once).
  virtual void run(std::vector<Task>& batch) = 0;
};

/// `workers` threads of the sandbox's own (at least one), started now and joined on destruction.
std::unique_ptr<Dispatcher> makeWorkerDispatcher(int workers);
/// Runs the tasks on the calling thread (builds without threads).
std::unique_ptr<Dispatcher> makeInlineDispatcher();

}  // namespace sdk::ads::sandbox

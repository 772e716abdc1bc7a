#pragma once
// Runs the vexlot executable as a player's shell would, for what only the whole program shows:
// exit codes, the lines it prints, how it meets signals and a second instance.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace clitest {

struct Finished {
  int status = -1;  ///< the exit code (128 + N when killed by signal N, as a shell reports it)
  std::string out, err;
};

class Game {
 public:
  /// Starts vexlot with `args`; `inChild` runs in the child just before exec (dropping root).
  explicit Game(const std::vector<std::string>& args, const std::function<void()>& inChild = {});
  ~Game();
  pid_t pid() const { return pid_; }
  void signal(int sig);
  /// Waits for the end and reads what it printed.
  Finished wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
};

/// Starts vexlot and waits for it.
Finished run(const std::vector<std::string>& args, const std::function<void()>& inChild = {});

using testutil::TempDir;

}  // namespace clitest

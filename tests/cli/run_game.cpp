/*
 * Starts the program as a child process with its output and error on two pipes, and collects both
 * along with its exit status. The constructor returns right after the fork, so a caller can signal
 * the child while it runs; wait() then drains the pipes and reaps it. The destructor kills and
 * reaps a child that nobody waited for.
 */
#include "tests/cli/run_game.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace clitest {

Game::Game(const std::vector<std::string>& args, const std::function<void()>& inChild) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("no pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("no fork");
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (inChild) inChild();
    std::vector<std::string> all{VEXLOT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must give up its write ends, or the pipes would never report their end and wait()
  // would hang.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

Game::~Game() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void Game::signal(int sig) { kill(pid_, sig); }

Finished Game::wait() {
  Finished f;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* into[2] = {&f.out, &f.err};
  int open = 2;
  char buf[4096];
  // Both pipes are served together; reading one to its end first could block a child that has
  // filled the other.
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        // poll ignores a negative descriptor, so the finished pipe drops out.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // The child is reaped, so the destructor must not signal this pid again.
  pid_ = -1;
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return f;
}

Finished run(const std::vector<std::string>& args, const std::function<void()>& inChild) { return Game(args, inChild).wait(); }

}  // namespace clitest

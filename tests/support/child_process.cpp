/*
 * Runs a callback in a forked child and returns its string through a pipe, so process-wide changes
 * end with that child. The file size limit and the dropped root identity alter the calling process
 * itself, so they belong inside the callback. The folder check only reads permissions.
 */
#include "tests/support/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace testutil {

namespace fs = std::filesystem;

std::string inChild(const std::function<std::string()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    try {
      result = fn();
    } catch (const std::exception& e) {
      result = std::string("threw: ") + e.what();
    } catch (...) {
      result = "threw";
    }
    (void)!write(fds[1], result.data(), result.size());
    _exit(0);  // never back into the test runner
  }
  // Without this close, read would never see end of file; draining before waitpid keeps a result
  // larger than the pipe's buffer from blocking the child.
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child died, status " + std::to_string(status);
  return out;
}

void limitFileSizeTo(const std::vector<std::string>& files) {
  std::uintmax_t size = 0;
  for (auto& f : files) {
    std::error_code ec;
    auto s = fs::file_size(f, ec);
    if (!ec) size = std::max(size, s);
  }
  // With the signal ignored, a write past the limit fails with EFBIG instead of killing the
  // process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit drops, so liftFileSizeLimit can raise it again; files of 100 and 300 bytes
  // give 300.
  limit.rlim_cur = static_cast<rlim_t>(size);
  setrlimit(RLIMIT_FSIZE, &limit);
}

void liftFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// setuid comes last, because the ownership and group changes need root.
void dropRootFor(const std::string& dir) {
  if (geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  std::error_code ec;
  (void)!chown(dir.c_str(), kNobody, kNogroup);
  for (auto& e : fs::recursive_directory_iterator(dir, ec)) (void)!lchown(e.path().c_str(), kNobody, kNogroup);
  (void)!setgroups(0, nullptr);
  (void)!setgid(kNogroup);
  (void)!setuid(kNobody);
}

std::string closedToUnprivileged() {
  if (geteuid() != 0) return "";
  std::error_code ec;
  for (fs::path place : {fs::read_symlink("/proc/self/exe", ec).parent_path(), fs::path(VEXLOT_ASSET_DIR)}) {
    // Reaching a folder takes execute permission on its ancestors too, so the walk climbs to the
    // root.
    for (fs::path p = fs::absolute(place, ec); !p.empty(); p = p.parent_path()) {
      auto perms = fs::status(p, ec).permissions();
      if (!ec && (perms & fs::perms::others_exec) == fs::perms::none) return p.string();
      if (p == p.root_path()) break;
    }
  }
  return "";
}

}  // namespace testutil

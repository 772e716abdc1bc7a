// The start scene: loading it (target: at most 20 ms, its first frame included), and in the window
// the whole way from process start to the first presented frame of the start scene (target: at most
// 300 ms, median of 10 runs).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/lib/consent_setup.h"
#include "app/lib/startup.h"
#include "engine/harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A first run: the consent screen waits for OK, GDPRS sends its request before the first frame.
void BM_LoadStartScene(benchmark::State& state) {
  app::registerAllTypes();
  engine::Harness h(app::gameRuntimeOptions());
  app::installConsentSandbox(h.runtime(), ":memory:", {});
  for (auto _ : state) {
    h.loadScene(kStartScene);
    h.stepFrames(1);
  }
}
BENCHMARK(BM_LoadStartScene)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Set when a launch never showed its first frame: the program then exits with status 1.
bool startFailed = false;

/// Starts the game in a window over a fresh data folder and returns the milliseconds from the
/// spawn to its "window: first frame" line; negative when it never came.
double spawnToFirstFrame(const std::string& dataDir, std::string& failure) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    failure = "no pipe";
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // --verbose: the console lines, the first-frame one among them, come to the terminal too.
  std::vector<std::string> args = {VEXLOT_GAME_EXE, "--data-dir", dataDir, "--seconds", "30", "--verbose"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    failure = "cannot start " + std::string(VEXLOT_GAME_EXE);
    return -1;
  }
  std::string seen;
  double ms = -1;
  const auto deadline = start + std::chrono::seconds(20);
  while (ms < 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find("window: first frame") != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  if (ms < 0) failure = "no first frame; the game wrote: " + seen.substr(0, 400);
  return ms;
}

void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  for (auto _ : state) {
    // Every run is a first launch: no preferences, no consent store.
    std::string tmpl = (fs::temp_directory_path() / "vexlot-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      state.SkipWithError("cannot make a data folder");
      return;
    }
    std::string failure;
    double ms = spawnToFirstFrame(tmpl, failure);
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    if (ms < 0) {
      // Loudly: an error line, the run marked as failed, and a failing exit status.
      std::fprintf(stderr, "BM_ProcessStartToFirstFrame: %s\n", failure.c_str());
      state.SkipWithError(failure.c_str());
      startFailed = true;
      return;
    }
    state.SetIterationTime(ms / 1000.0);
  }
}
// One launch per repetition; the median of the 10 is the figure.
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return startFailed ? 1 : 0;
}

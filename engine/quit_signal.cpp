/*
 * Records SIGINT, SIGTERM and requestQuit() calls in two atomics that callers poll: the latest
 * signal and a running count.
 */
#include "engine/quit_signal.h"

#include <signal.h>

#include <atomic>

namespace engine {

namespace {

std::atomic<int> gSignal{0};
std::atomic<int> gRequests{0};

void onSignal(int sig) {
  gSignal.store(sig);
  gRequests.fetch_add(1);
}

}  // namespace

void installQuitSignals() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets interrupted system calls that support it resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    return true;
  }();
  (void)installed;
}

bool quitRequested() { return gSignal.load() != 0; }
int quitRequests() { return gRequests.load(); }
int quitSignal() { return gSignal.load(); }
// SIGINT is 2, giving 130.
int quitExitCode() { return 128 + gSignal.load(); }
void requestQuit(int signal) {
  gSignal.store(signal);
  gRequests.fetch_add(1);
}

}  // namespace engine

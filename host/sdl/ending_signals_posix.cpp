#include "host/sdl/ending_signals.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

std::atomic<int> g_exit_code{0};

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// At static initialisation: before main() and before any thread but the
// first exists, so every later thread (SDL's too) inherits the mask.
const bool g_blocked = [] {
  const sigset_t set = EndingSet();
  return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}();

const char* SignalName(int number) {
  switch (number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
  }
  return "a signal";
}

[[noreturn]] void EndWithoutOrder(int number) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, "paddle13: the orderly end timed out %lld s after %s\n",
                                   static_cast<long long>(kOrderlyEndLimit.count()), SignalName(number));
  // Straight to the descriptor: whatever holds stderr's lock may be what hangs.
  if (length > 0 && write(STDERR_FILENO, line, static_cast<size_t>(length)) < 0) {
    // Nowhere left to say it.
  }
  _exit(128 + number);
}

void TakeSignals(void (*wake)()) {
  pthread_setname_np(pthread_self(), "signals");
  const sigset_t set = EndingSet();
  int first = 0;
  while (first == 0) {
    if (sigwait(&set, &first) != 0) first = 0;
  }
  g_exit_code.store(128 + first);
  wake();
  // Later signals are taken and dropped: the first one's end is under way.
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += kOrderlyEndLimit.count();
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long left_ns = (deadline.tv_sec - now.tv_sec) * 1'000'000'000LL + (deadline.tv_nsec - now.tv_nsec);
    if (left_ns <= 0) EndWithoutOrder(first);
    const timespec wait{static_cast<time_t>(left_ns / 1'000'000'000), static_cast<long>(left_ns % 1'000'000'000)};
    sigtimedwait(&set, nullptr, &wait);
  }
}

}  // namespace

void WatchEndingSignals(void (*wake)()) {
  (void)g_blocked;
  std::thread(TakeSignals, wake).detach();
}

int EndingSignalExitCode() { return g_exit_code.load(); }

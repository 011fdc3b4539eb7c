#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "host/sdl/ending_signals.h"

namespace {

// The codes the same end gives on Linux: Ctrl+C as SIGINT, Ctrl+Break as
// SIGTERM, the console closed (or the session ending) as SIGHUP.
constexpr int kInterrupted = 128 + 2;
constexpr int kHungUp = 128 + 1;
constexpr int kTerminated = 128 + 15;

std::atomic<int> g_exit_code{0};
void (*g_wake)() = nullptr;

[[noreturn]] void EndWithoutOrder(int code) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, "paddle13: the orderly end timed out %lld s after console event %d\n",
                                   static_cast<long long>(kOrderlyEndLimit.count()), code - 128);
  DWORD written = 0;
  if (length > 0) WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
  ExitProcess(static_cast<UINT>(code));
}

// Windows calls this on a thread of its own for each console event.
BOOL WINAPI TakeConsoleEvent(DWORD event) {
  int code = 0;
  switch (event) {
    case CTRL_C_EVENT: code = kInterrupted; break;
    case CTRL_BREAK_EVENT: code = kTerminated; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: code = kHungUp; break;
    default: return FALSE;
  }
  int none = 0;
  // Later events are taken and dropped: the first one's end is under way.
  if (!g_exit_code.compare_exchange_strong(none, code)) return TRUE;
  g_wake();
  std::thread([code] {
    std::this_thread::sleep_for(kOrderlyEndLimit);
    EndWithoutOrder(code);
  }).detach();
  // The process ends as soon as this returns from a close, log-off or
  // shut-down: it waits here for the orderly end, which ends the process.
  if (code == kHungUp) Sleep(static_cast<DWORD>(std::chrono::milliseconds(kOrderlyEndLimit).count()));
  return TRUE;
}

}  // namespace

void WatchEndingSignals(void (*wake)()) {
  g_wake = wake;
  SetConsoleCtrlHandler(TakeConsoleEvent, TRUE);
}

int EndingSignalExitCode() { return g_exit_code.load(); }

#include <windows.h>

#include <atomic>

#include "host/sdl/wake_counter.h"
#include "host/sdl/wakeup.h"

namespace {

std::atomic<HANDLE> g_event{nullptr};

}  // namespace

// Auto-reset: the sleep that sees it takes it, as a read takes a counter.
bool WakeCounterInit() {
  g_event.store(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  return g_event.load() != nullptr;
}

void WakeCounterPost() {
  if (const HANDLE event = g_event.load()) SetEvent(event);
}

// Windows gives the window's events and the pads to SDL alone: no
// descriptor stands for them, and the window's sleep takes SDL's events.
bool SleepForWakeup(const std::vector<int>&, int64_t wait_us) {
  const DWORD wait_ms = wait_us < 0 ? INFINITE : static_cast<DWORD>((wait_us + 999) / 1000);
  return WaitForSingleObject(g_event.load(), wait_ms) != WAIT_TIMEOUT;
}

int OpenDeviceToWatch(const char*) { return -1; }

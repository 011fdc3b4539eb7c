#include "host/web/page_clock.h"

#include <emscripten.h>

#include "platform/machine.h"

namespace {

// How far machine time may run ahead of the page's clock before it sleeps.
constexpr MachineTime kStep = 4 * kPicosecondsPerMillisecond;

double g_start_ms = 0;

EM_JS(double, PageNowMs, (), { return performance.now(); });

// Resolves at the page time deadline_ms, or at once when the page wakes it.
EM_ASYNC_JS(void, PageSleepUntil, (double deadline_ms), {
  await new Promise((resolve) => {
    const timer = setTimeout(() => { Module.paddle13Wake = null; resolve(); },
                             Math.max(0, deadline_ms - performance.now()));
    Module.paddle13Wake = () => { clearTimeout(timer); Module.paddle13Wake = null; resolve(); };
  });
});

EM_JS(void, PageWakeSleeper, (), { if (Module.paddle13Wake) Module.paddle13Wake(); });

void Pace() {
  const MachineTime now = MachineNow();
  const double due_ms = g_start_ms + static_cast<double>(now) / kPicosecondsPerMillisecond;
  if (due_ms > PageNowMs()) PageSleepUntil(due_ms);
  MachineScheduleHostCall(now + kStep, Pace);
}

}  // namespace

void PageClockStart() {
  g_start_ms = PageNowMs() - static_cast<double>(MachineNow()) / kPicosecondsPerMillisecond;
  MachineScheduleHostCall(MachineNow() + kStep, Pace);
}

void PageClockWake() { PageWakeSleeper(); }

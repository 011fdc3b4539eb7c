#include "host/web/replay_clock.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// Shorter than a frame at 60 Hz, so a replay costs the page no frame.
constexpr double kSliceMs = 8;
// An unpaced replay reads the page's clock once in this many waits, which
// keeps a slice near its length at a fraction of the reads.
constexpr uint32_t kWaitsPerClockRead = 4;
// The longest a single instruction's bus time may be, which is never cut.
constexpr MachineTime kBusStride = 2 * kPicosecondsPerMicrosecond;

EM_JS(double, ReplayNowMs, (), { return performance.now(); });

// Gives the page back until page time deadline_ms (at once for a deadline
// past, never for Infinity), or until woken. The next task is reached through
// a message: chained timers are held to 4 ms each.
EM_ASYNC_JS(void, ReplayYield, (double deadline_ms), {
  await new Promise((resolve) => {
    let timer = null;
    const done = () => {
      clearTimeout(timer);
      Module.paddle13ReplayWake = null;
      resolve();
    };
    Module.paddle13ReplayWake = done;
    if (deadline_ms === Infinity) return;
    const wait = deadline_ms - performance.now();
    if (wait > 0) {
      timer = setTimeout(done, Math.ceil(wait));
      return;
    }
    const hop = new MessageChannel();
    hop.port1.onmessage = done;
    hop.port2.postMessage(0);
  });
});

EM_JS(void, ReplayWakeSleeper, (), { if (Module.paddle13ReplayWake) Module.paddle13ReplayWake(); });

double MachineMs(MachineTime t) { return static_cast<double>(t) / kPicosecondsPerMillisecond; }

}  // namespace

void ReplayClock::Start() {
  now_ = 0;
  start_ms_ = slice_start_ms_ = ReplayNowMs();
  waits_ = 0;
}

bool ReplayClock::Reached(MachineTime t) {
  // Paced, a replay behind the page's time (a tab that was hidden) catches
  // up in slices too.
  if (!paced_ && ++waits_ < kWaitsPerClockRead) return true;
  waits_ = 0;
  const double now_ms = ReplayNowMs();
  return (!paced_ || now_ms >= start_ms_ + MachineMs(t)) && now_ms - slice_start_ms_ < kSliceMs;
}

MachineTime ReplayClock::AdvanceTo(MachineTime t) {
  if (t <= now_) return now_;
  // Never short, as the virtual clock never is: the machine then runs just
  // as the headless player's does.
  if (t - now_ > kBusStride && !Reached(t)) {
    ReplayYield(paced_ ? start_ms_ + MachineMs(t) : 0);
    slice_start_ms_ = ReplayNowMs();
  }
  now_ = t;
  return now_;
}

void ReplayClock::SleepUntil(MachineTime t) {
  if (inbox().HasPosted()) return;
  if (t == kNoDeadline) {
    ReplayYield(__builtin_inf());
    return;
  }
  AdvanceTo(t);
}

void ReplayClock::Wake() { ReplayWakeSleeper(); }

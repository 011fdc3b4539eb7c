#include "host/web/page_clock.h"

#include <emscripten.h>

#include <algorithm>

namespace {

EM_JS(double, PageNowMs, (), { return performance.now(); });

// Resolves at page time deadline_ms (never for Infinity), or when woken. The
// timer is set from a message task: timers set from timers are held to 4 ms
// at the least after a few in a row, which would stretch a 10 ms tone.
EM_ASYNC_JS(void, PageSleepUntil, (double deadline_ms), {
  if (!Module.paddle13Hop) {
    Module.paddle13Hop = new MessageChannel();
    Module.paddle13Hop.port1.onmessage = () => { const f = Module.paddle13Hopped; Module.paddle13Hopped = null; if (f) f(); };
  }
  await new Promise((resolve) => {
    let timer = null, finished = false;
    const done = () => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      Module.paddle13Wake = null;
      resolve();
    };
    Module.paddle13Wake = done;
    if (deadline_ms === Infinity) return;
    Module.paddle13Hopped = () => {
      // Whole milliseconds, rounded up: a timer a fraction early would wake the
      // machine for nothing and sleep again.
      if (!finished) timer = setTimeout(done, Math.max(0, Math.ceil(deadline_ms - performance.now())));
    };
    Module.paddle13Hop.port2.postMessage(0);
  });
});

EM_JS(void, PageWakeSleeper, (), { if (Module.paddle13Wake) Module.paddle13Wake(); });

}  // namespace

void PageClock::Start() {
  start_ms_ = PageNowMs();
  last_ = 0;
  paused_ = false;
}

MachineTime PageClock::Now() {
  if (paused_) return last_;
  const auto t = static_cast<MachineTime>((PageNowMs() - start_ms_) * static_cast<double>(kPicosecondsPerMillisecond));
  // The page's clock is coarsened; machine time never goes back.
  last_ = std::max(last_, t);
  return last_;
}

void PageClock::SleepUntil(MachineTime t) {
  if (inbox().HasPosted()) return;
  const double deadline_ms = t == kNoDeadline || paused_ ? __builtin_inf()
                                              : start_ms_ + static_cast<double>(t) / kPicosecondsPerMillisecond;
  PageSleepUntil(deadline_ms);
}

void PageClock::Wake() { PageWakeSleeper(); }

MachineTime PageClock::KeyPostTime(const KeyPost& post) {
  const MachineTime when = Now();
  if (recorder_) recorder_(when, post.bytes);
  return when;
}

void PageClock::Pause() {
  if (paused_) return;
  Now();
  paused_ = true;
  paused_at_ms_ = PageNowMs();
}

void PageClock::Resume() {
  if (!paused_) return;
  paused_ = false;
  start_ms_ += PageNowMs() - paused_at_ms_;
  // The sleep under way knew no deadline.
  Wake();
}

#include "host/web/page_clock.h"

#include <algorithm>

#include "host/web/page_yield.h"
#include "platform/host.h"

namespace {

// Power-on is put this far before the page's time of it: the machine makes
// its first scan-out at once rather than a VGA frame later, and the player
// sees the picture that much sooner. Only the clock's origin moves.
const double kHeadStartMs = static_cast<double>(MachineScanOutStart(1)) / static_cast<double>(kPicosecondsPerMillisecond);

}  // namespace

void PageClock::Start() {
  start_ms_ = PageNowMs() - kHeadStartMs;
  paused_ = false;
  now_ = 0;
  reach_ = 0;
  posts_.Reset();
}

MachineTime PageClock::PacedNow() const {
  const double page_ms = (paused_ ? paused_at_ms_ : PageNowMs()) - start_ms_;
  return static_cast<MachineTime>(page_ms * static_cast<double>(kPicosecondsPerMillisecond));
}

void PageClock::Pause() {
  if (paused_) return;
  paused_at_ms_ = PageNowMs();
  paused_ = true;
}

void PageClock::Resume() {
  if (!paused_) return;
  start_ms_ += PageNowMs() - paused_at_ms_;
  paused_ = false;
  Wake();
}

MachineTime PageClock::AdvanceTo(MachineTime t) {
  // A wait that the page's time has not reached yet is answered short, so
  // that the machine takes the scan-outs nothing can change first before it
  // yields; an instruction's bus time is never cut short.
  return Advance(t, /*may_stop_short=*/t - now_ > kPacedBusStride);
}

void PageClock::SleepUntil(MachineTime t) {
  // Back before its time only for a post, which Advance stops for.
  if (inbox().HasPosted()) return;
  if (t != kNoDeadline) {
    Advance(t, /*may_stop_short=*/false);
    return;
  }
  while (!inbox().HasPosted()) PageYield(PageResume::kWoken);
}

MachineTime PageClock::Advance(MachineTime t, bool may_stop_short) {
  if (t <= now_) return now_;
  for (;;) {
    const MachineTime target = posts_.WaitTarget(t, now_, inbox().FirstKeyMark());
    if (target == kNoDeadline) return now_;
    if (Reached(target - kPacedLead)) {
      now_ = std::max(now_, target);
      return now_;
    }
    if (may_stop_short && target == t) return now_;
    if (paused_) {
      PageYield(PageResume::kWoken);
    } else {
      YieldFrame();
    }
  }
}

bool PageClock::Reached(MachineTime t) {
  if (paused_) return false;
  if (reach_ >= t) return true;
  reach_ = PacedNow();
  return reach_ >= t;
}

void PageClock::YieldFrame() {
  if (frame_ready_) frame_ready_();
  PageYield(PageResume::kAnimationFrame);
}

void PageClock::Wake() { PageWakeUp(); }

MachineTime PageClock::KeyPostTime(const KeyPost& post) {
  const MachineTime when = posts_.Take(post.mark, now_);
  if (recorder_) recorder_(when, post.bytes);
  return when;
}

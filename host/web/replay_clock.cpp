#include "host/web/replay_clock.h"

#include "host/common/paced_clock.h"
#include "host/web/bridge.h"

namespace {

// Shorter than a frame at 60 Hz, so a replay costs the page no frame.
constexpr double kSliceMs = 8;
// The page's clock is read once in this many waits, which keeps a slice near
// its length at a fraction of the reads.
constexpr uint32_t kWaitsPerClockRead = 4;

}  // namespace

void ReplayClock::Start() {
  now_ = 0;
  slice_start_ms_ = PageNowMs();
  waits_ = 0;
}

bool ReplayClock::SliceLeft() {
  if (++waits_ < kWaitsPerClockRead) return true;
  waits_ = 0;
  return PageNowMs() - slice_start_ms_ < kSliceMs;
}

MachineTime ReplayClock::AdvanceTo(MachineTime t) {
  if (t <= now_) return now_;
  // Never short, as the virtual clock never is: the machine then runs just
  // as the headless player's does.
  if (t - now_ > kPacedBusStride && !SliceLeft()) {
    PageYield(PageResume::kNextTask);
    slice_start_ms_ = PageNowMs();
  }
  now_ = t;
  return now_;
}

void ReplayClock::SleepUntil(MachineTime t) {
  if (inbox().HasPosted()) return;
  if (t != kNoDeadline) {
    AdvanceTo(t);
    return;
  }
  while (!inbox().HasPosted()) PageYield(PageResume::kWoken);
}

void ReplayClock::Wake() { PageWakeUp(); }

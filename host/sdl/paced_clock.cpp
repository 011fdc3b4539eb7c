#include "host/sdl/paced_clock.h"

#include <algorithm>

#include "platform/host.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
// The machine may run this far ahead of real time before it sleeps, so that a
// run of port accesses (a microsecond each) does not sleep at every one.
constexpr MachineTime kLead = kMs;
// Advances this short are an instruction's own bus time, inside which the
// machine cannot stop for a key without running the program differently from
// a run whose key byte was scheduled there from the start.
constexpr MachineTime kBusStride = 2 * kPicosecondsPerMicrosecond;

// Posts closer together than this keep at least their distance in machine
// time (a tap's hold among them), though the machine's lead may have put the
// earlier one a millisecond or two late.
constexpr MachineTime kKeptGap = 100 * kMs;

MachineTime CeilMs(MachineTime t) { return (t + kMs - 1) / kMs * kMs; }

}  // namespace

void PacedClock::Start() {
  std::lock_guard lock(mutex_);
  start_ = Steady::now();
  paused_total_ = {};
  paused_ = false;
  now_ = 0;
  last_key_time_ = 0;
  last_posted_ = -kKeptGap;
}

MachineTime PacedClock::PacedNowLocked(Steady::time_point at) const {
  if (paused_) at = paused_at_;
  const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_ - paused_total_).count();
  return static_cast<MachineTime>(static_cast<double>(real) * 1000.0 * speed_);
}

PacedClock::Steady::time_point PacedClock::WhenReachedLocked(MachineTime t) const {
  if (paused_) return Steady::time_point::max();
  const auto real = std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(t) / 1000.0 / speed_));
  return start_ + paused_total_ + std::chrono::duration_cast<Steady::duration>(real);
}

MachineTime PacedClock::PacedNow() {
  std::lock_guard lock(mutex_);
  return PacedNowLocked(Steady::now());
}

PacedClock::Steady::time_point PacedClock::WhenReached(MachineTime t) {
  std::lock_guard lock(mutex_);
  return WhenReachedLocked(t);
}

void PacedClock::Pause() {
  std::lock_guard lock(mutex_);
  if (paused_) return;
  paused_at_ = Steady::now();
  paused_ = true;
  wakeup_.notify_all();
}

void PacedClock::Resume() {
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  paused_total_ += Steady::now() - paused_at_;
  paused_ = false;
  wakeup_.notify_all();
}

bool PacedClock::Paused() {
  std::lock_guard lock(mutex_);
  return paused_;
}

MachineTime PacedClock::PostTime(MachineTime mark) const {
  const MachineTime posted = CeilMs(mark);
  const MachineTime gap = posted - last_posted_;
  const MachineTime kept = gap < kKeptGap ? last_key_time_ + gap : 0;
  return std::max({posted, CeilMs(now_), last_key_time_, kept});
}

MachineTime PacedClock::AdvanceTo(MachineTime t) {
  // A wait that real time has not reached yet is answered short, so that the
  // machine takes the scan-outs nothing can change first before it sleeps; an
  // instruction's bus time is never cut short.
  return Advance(t, /*may_stop_short=*/t - now_ > kBusStride);
}

void PacedClock::SleepUntil(MachineTime t) {
  // Back before its time only for a post, which Advance stops for.
  if (inbox().HasPosted()) return;
  if (t != kNoDeadline) {
    Advance(t, /*may_stop_short=*/false);
    return;
  }
  std::unique_lock lock(mutex_);
  while (!inbox().HasPosted()) Wait(lock, Steady::time_point::max());
}

void PacedClock::Wait(std::unique_lock<std::mutex>& lock, Steady::time_point until) {
  if (!waiter_) {
    if (until == Steady::time_point::max()) {
      wakeup_.wait(lock);
    } else {
      wakeup_.wait_until(lock, until);
    }
    return;
  }
  lock.unlock();
  waiter_(until);
  lock.lock();
}

MachineTime PacedClock::Advance(MachineTime t, bool may_stop_short) {
  if (t <= now_) return now_;
  std::unique_lock lock(mutex_);
  for (;;) {
    // A wait stops at the time a posted key leaves at, as it would stop for a
    // key byte already scheduled then.
    MachineTime target = t;
    const MachineTime first_mark = inbox().FirstKeyMark();
    if (t == kNoDeadline || (first_mark != kNoDeadline && t - now_ > kBusStride)) {
      if (first_mark == kNoDeadline) return now_;
      target = std::min(t, PostTime(first_mark));
    }
    if (!paused_ && PacedNowLocked(Steady::now()) >= target - kLead) {
      now_ = std::max(now_, target);
      return now_;
    }
    if (may_stop_short && target == t) return now_;
    Wait(lock, WhenReachedLocked(target - kLead));
  }
}

void PacedClock::Wake() {
  // Taken, so that an advance that has just found no post is waiting before
  // the notification comes.
  { std::lock_guard lock(mutex_); }
  wakeup_.notify_all();
}

MachineTime PacedClock::KeyPostTime(const KeyPost& post) {
  const MachineTime when = PostTime(post.mark);
  last_key_time_ = when;
  last_posted_ = CeilMs(post.mark);
  if (recorder_) recorder_(when, post.bytes);
  return when;
}

#include "host/sdl/paced_clock.h"

#include <algorithm>

#include "platform/host.h"

void PacedClock::Start() {
  std::lock_guard lock(mutex_);
  start_ = Steady::now();
  paused_total_ = {};
  paused_ = false;
  now_ = 0;
  posts_.Reset();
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

MachineTime PacedClock::AdvanceTo(MachineTime t) {
  // A wait that real time has not reached yet is answered short, so that the
  // machine takes the scan-outs nothing can change first before it sleeps; an
  // instruction's bus time is never cut short.
  return Advance(t, /*may_stop_short=*/t - now_ > kPacedBusStride);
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
    const MachineTime target = posts_.WaitTarget(t, now_, inbox().FirstKeyMark());
    if (target == kNoDeadline) return now_;
    if (!paused_ && PacedNowLocked(Steady::now()) >= target - kPacedLead) {
      now_ = std::max(now_, target);
      return now_;
    }
    if (may_stop_short && target == t) return now_;
    Wait(lock, WhenReachedLocked(target - kPacedLead));
  }
}

void PacedClock::Wake() {
  // Taken, so that an advance that has just found no post is waiting before
  // the notification comes.
  { std::lock_guard lock(mutex_); }
  wakeup_.notify_all();
}

MachineTime PacedClock::KeyPostTime(const KeyPost& post) {
  const MachineTime when = posts_.Take(post.mark, now_);
  if (recorder_) recorder_(when, post.bytes);
  return when;
}

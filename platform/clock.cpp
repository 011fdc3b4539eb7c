/*
 * Steps virtual time on request, or reads it in picoseconds off the host's steady clock and sleeps
 * on a condition variable that Wake notifies.
 */
#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

MachineTime VirtualClock::AdvanceTo(MachineTime t) {
  if (t == kNoDeadline) {
    std::fputs("paddle13: the machine waits for an event that can never come\n", stderr);
    std::abort();
  }
  // A t already past leaves the clock where it is, so AdvanceTo never turns time back.
  now_ = std::max(now_, t);
  return now_;
}

void RealClock::Start() {
  std::lock_guard lock(mutex_);
  start_ = std::chrono::steady_clock::now();
}

MachineTime RealClock::Now() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * 1000;
}

void RealClock::SleepUntil(MachineTime t) {
  std::unique_lock lock(mutex_);
  // Tested before sleeping and on each wake-up, so an earlier post returns at once and a spurious
  // wake-up does not.
  auto posted = [this] { return inbox().HasPosted(); };
  if (t == kNoDeadline) {
    wakeup_.wait(lock, posted);
    return;
  }
  wakeup_.wait_until(lock, start_ + std::chrono::nanoseconds(t / 1000), posted);
}

void RealClock::Wake() {
  // Taken, so that a sleep that has just found the inbox empty is waiting
  // before the notification comes.
  { std::lock_guard lock(mutex_); }
  wakeup_.notify_all();
}

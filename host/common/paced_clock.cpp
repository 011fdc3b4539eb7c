#include "host/common/paced_clock.h"

#include <algorithm>

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

// Posts closer together than this keep at least their distance in machine
// time (a tap's hold among them), though the machine's lead may have put the
// earlier one a millisecond or two late.
constexpr MachineTime kKeptGap = 100 * kMs;

MachineTime CeilMs(MachineTime t) { return (t + kMs - 1) / kMs * kMs; }
MachineTime FloorMs(MachineTime t) { return t / kMs * kMs; }

}  // namespace

void PacedPosts::Reset() {
  last_key_time_ = 0;
  last_posted_ = -kKeptGap;
}

// The whole millisecond a post's mark lies in, unless the machine has run past
// it: rounding the mark up instead would add up to a millisecond to every
// key's way to the screen.
MachineTime PacedPosts::PostTime(MachineTime mark, MachineTime now) const {
  const MachineTime posted = FloorMs(mark);
  const MachineTime gap = posted - last_posted_;
  const MachineTime kept = gap < kKeptGap ? last_key_time_ + gap : 0;
  return std::max({posted, CeilMs(now), last_key_time_, kept});
}

MachineTime PacedPosts::WaitTarget(MachineTime t, MachineTime now, MachineTime first_mark) const {
  if (t != kNoDeadline && (first_mark == kNoDeadline || t - now <= kPacedBusStride)) return t;
  if (first_mark == kNoDeadline) return kNoDeadline;
  return std::min(t, PostTime(first_mark, now));
}

MachineTime PacedPosts::Take(MachineTime mark, MachineTime now) {
  last_key_time_ = PostTime(mark, now);
  last_posted_ = FloorMs(mark);
  return last_key_time_;
}

void PacedClock::Start() {
  const HostTime now = host_.Now();
  {
    std::lock_guard guard(lock_);
    base_machine_ = head_start_;
    base_host_ = now;
    paused_ = false;
    reach_ = 0;
    last_look_ = now;
  }
  now_ = 0;
  posts_.Reset();
  booted_.store(true, std::memory_order_release);
}

MachineTime PacedClock::PacedAt(HostTime at) const {
  if (paused_) at = paused_at_;
  return base_machine_ + static_cast<MachineTime>(static_cast<double>(at - base_host_) * 1000.0 * speed_);
}

HostTime PacedClock::WhenReachedLocked(MachineTime t) const {
  if (paused_) return kNever;
  return base_host_ + static_cast<HostTime>(static_cast<double>(t - base_machine_) / 1000.0 / speed_);
}

MachineTime PacedClock::PacedNow() {
  const HostTime now = host_.Now();
  std::lock_guard guard(lock_);
  return PacedAt(now);
}

HostTime PacedClock::WhenReached(MachineTime t) {
  std::lock_guard guard(lock_);
  return WhenReachedLocked(t);
}

void PacedClock::SetSpeed(double speed) {
  const HostTime now = host_.Now();
  std::lock_guard guard(lock_);
  if (!paused_) {
    base_machine_ = PacedAt(now);
    base_host_ = now;
  } else {
    base_machine_ = PacedAt(paused_at_);
    base_host_ = paused_at_;
  }
  speed_ = speed;
}

void PacedClock::Pause() {
  const HostTime now = host_.Now();
  std::lock_guard guard(lock_);
  if (paused_) return;
  paused_at_ = now;
  paused_ = true;
}

void PacedClock::Resume() {
  const HostTime now = host_.Now();
  {
    std::lock_guard guard(lock_);
    if (!paused_) return;
    base_host_ += now - paused_at_;
    last_look_ = now;
    paused_ = false;
  }
  host_.Wake();
}

bool PacedClock::Paused() {
  std::lock_guard guard(lock_);
  return paused_;
}

MachineTime PacedClock::AdvanceTo(MachineTime t) {
  // A wait that the host's time has not reached yet is answered short, so
  // that the machine takes the scan-outs nothing can change first before it
  // yields; an instruction's bus time is never cut short.
  return Advance(t, /*may_stop_short=*/t - now_ > kPacedBusStride);
}

void PacedClock::SleepUntil(MachineTime t) {
  // Back before its time only for a post, which Advance stops for.
  if (inbox().HasPosted()) return;
  if (t != kNoDeadline) {
    Advance(t, /*may_stop_short=*/false);
    return;
  }
  while (!inbox().HasPosted()) host_.Yield(kNever);
}

bool PacedClock::Reached(MachineTime t) {
  std::lock_guard guard(lock_);
  if (paused_) return false;
  if (reach_ >= t) return true;
  const HostTime now = host_.Now();
  if (now - last_look_ > kStallLimit) base_host_ += now - last_look_;
  last_look_ = now;
  reach_ = PacedAt(now);
  return reach_ >= t;
}

MachineTime PacedClock::Advance(MachineTime t, bool may_stop_short) {
  if (t <= now_) return now_;
  for (;;) {
    // A wait stops at the time a posted key leaves at, as it would stop for a
    // key byte already scheduled then.
    const MachineTime target = posts_.WaitTarget(t, now_, inbox().FirstKeyMark());
    if (target == kNoDeadline) return now_;
    if (Reached(target - kPacedLead)) {
      now_ = std::max(now_, target);
      return now_;
    }
    if (may_stop_short && target == t) return now_;
    host_.Yield(WhenReached(target - kPacedLead));
  }
}

MachineTime PacedClock::KeyPostTime(const KeyPost& post) {
  const MachineTime when = posts_.Take(post.mark, now_);
  if (recorder_) recorder_(when, post.bytes);
  return when;
}

#include "host/common/paced_posts.h"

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

#pragma once
// The machine's clock on every interactive host: machine time moves only to
// the times the machine asks for, as on the virtual clock, but no faster than
// the host's own time, so a game plays in real time and yet depends on nothing
// but its key bytes' times. A key posted by the host leaves the keyboard at a
// whole millisecond of machine time that the post's mark (the machine time
// the host's time had reached) fixes: the same bytes at the same times in
// paddle13-headless replay the game exactly. A pause stops machine time, and
// so does a stall of the host's thread beyond a quarter of a second, so that
// nothing happens unseen. The host brings only its time, a way to give its
// thread back until a time, and a way to end that early.
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>

#include "platform/clock.h"
#include "platform/host_lock.h"

// Nanoseconds of the host's monotonic clock, from an origin of its own.
using HostTime = int64_t;
// The host time of what never comes (a wait with nothing due, a paused clock).
inline constexpr HostTime kNever = std::numeric_limits<HostTime>::max();

// The machine may run this far ahead of the host's time before it waits, so
// that a run of port accesses (a microsecond each) does not wait at each one.
inline constexpr MachineTime kPacedLead = kPicosecondsPerMillisecond;
// Advances this short are an instruction's own bus time, inside which the
// machine cannot stop for a key without running the program differently from
// a run whose key byte was scheduled there from the start.
inline constexpr MachineTime kPacedBusStride = 2 * kPicosecondsPerMicrosecond;
// A gap this long between two looks of the machine at the host's time is a
// stall of the host (a stopped process, a stuck compositor): machine time
// stands still over it rather than catching up in one burst.
inline constexpr HostTime kStallLimit = 250'000'000;

// What the host brings to the clock.
class PacedHost {
 public:
  virtual ~PacedHost() = default;
  // The host's monotonic time.
  virtual HostTime Now() = 0;
  // On the machine's thread: gives the thread back until the host's time is
  // `until` (kNever: until Wake). It may come back early; the clock looks again.
  virtual void Yield(HostTime until) = 0;
  // A post came, or the pause ended: a Yield under way ends.
  virtual void Wake() = 0;
};

// Where the posts' bytes leave: whole milliseconds that keep the posts' order
// and their distances.
class PacedPosts {
 public:
  // Power-on: no post yet.
  void Reset();
  // Where a wait from machine time now towards t must end, given the mark of
  // the oldest post not yet taken (kNoDeadline: none): at t, or at the time
  // that post leaves at, as it would for a key byte scheduled there from the
  // start. kNoDeadline: nowhere, a wait for ever with nothing posted.
  MachineTime WaitTarget(MachineTime t, MachineTime now, MachineTime first_mark) const;
  // The machine takes a post of this mark at machine time now: the time its
  // bytes leave at, which later posts keep their distance from.
  MachineTime Take(MachineTime mark, MachineTime now);

 private:
  MachineTime PostTime(MachineTime mark, MachineTime now) const;

  MachineTime last_key_time_ = 0;  // when the last post's bytes left
  MachineTime last_posted_ = 0;    // and the whole millisecond it was posted in
};

class PacedClock final : public MachineClock {
 public:
  // Told each key byte's time as it is scheduled, on the machine's thread.
  using KeyRecorder = std::function<void(MachineTime, std::span<const uint8_t>)>;

  // head_start: the machine time at power-on, which lets a host have the
  // first scan-out made at once.
  explicit PacedClock(PacedHost& host, MachineTime head_start = 0) : host_(host), head_start_(head_start) {}

  void SetKeyRecorder(KeyRecorder recorder) { recorder_ = std::move(recorder); }

  // Machine seconds a second of the host's (1 to play; more to replay faster,
  // or for tests), from now on.
  void SetSpeed(double speed);
  // Any thread: stops and restarts machine time.
  void Pause();
  void Resume();
  bool Paused();
  // Any thread: whether the machine has been powered on, so its times mean something.
  bool Booted() const { return booted_.load(std::memory_order_acquire); }
  // Any thread: the machine time that the host's time has reached.
  MachineTime PacedNow();
  // Any thread: the host time at which machine time t is reached; kNever while paused.
  HostTime WhenReached(MachineTime t);

  void Start() override;
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime t) override;
  void SleepUntil(MachineTime t) override;
  void Wake() override { host_.Wake(); }
  // A post's mark is the machine time the host's time had reached when posted.
  MachineTime MarkKeyPost() override { return PacedNow(); }
  // Scheduled rather than at once: a post's bytes leave at their own time,
  // which may lie a little ahead of the machine's.
  MachineTime KeyPostTime(const KeyPost& post) override;

 private:
  // Moves machine time to t once the host's time is there, yielding until
  // then, or answers at once without moving when it may stop short.
  MachineTime Advance(MachineTime t, bool may_stop_short);
  // Whether the host's time has reached machine time t, looking at the host's
  // clock again only when the last look fell short; a stall since the last
  // look stands still first.
  bool Reached(MachineTime t);
  MachineTime PacedAt(HostTime at) const;   // lock held
  HostTime WhenReachedLocked(MachineTime t) const;

  PacedHost& host_;
  const MachineTime head_start_;
  KeyRecorder recorder_;
  std::atomic<bool> booted_{false};
  MachineTime now_ = 0;        // machine thread only
  PacedPosts posts_;           // machine thread only

  HostLock lock_;
  MachineTime reach_ = 0;      // the machine time the host's time had reached at the last look
  HostTime last_look_ = 0;     // and the host's time then
  // Machine time base_machine_ was reached at host time base_host_, and
  // moves speed_ times the host's pace from there.
  MachineTime base_machine_ = 0;
  HostTime base_host_ = 0;
  double speed_ = 1.0;
  HostTime paused_at_ = 0;
  bool paused_ = false;
};

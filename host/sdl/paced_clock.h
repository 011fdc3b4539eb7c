#pragma once
// The window's machine clock: machine time moves as the virtual clock moves
// it, at the times the machine asks for, but no faster than real time, so a
// game plays in real time and yet depends on nothing but its key bytes' times.
// Key bytes posted by the host leave the keyboard at a whole millisecond of
// machine time, the one they came in unless the machine is past it: the same
// bytes at the same times in paddle13-headless replay the game exactly.
// Pausing stops machine time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "host/common/paced_posts.h"
#include "platform/clock.h"

class PacedClock final : public MachineClock {
 public:
  using Steady = std::chrono::steady_clock;
  // Told each key byte's time as it is scheduled, on the machine's thread.
  using KeyRecorder = std::function<void(MachineTime, std::span<const uint8_t>)>;
  // How the machine waits for a real time (Steady's max: for a post or the
  // pause's end), instead of sleeping on the clock's own condition variable:
  // a host that runs the machine on its own thread hands the thread back.
  // Called with no lock held; the wait may end early, the clock looks again.
  using Waiter = std::function<void(Steady::time_point)>;

  // speed: machine seconds per real second (1 to play; more for tests).
  explicit PacedClock(double speed = 1.0) : speed_(speed) {}

  void SetKeyRecorder(KeyRecorder recorder) { recorder_ = std::move(recorder); }
  // Before the boot.
  void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

  // Any thread: stops and restarts machine time.
  void Pause();
  void Resume();
  bool Paused();
  // Any thread: the machine time that real time has reached.
  MachineTime PacedNow();
  // Any thread: when real time reaches machine time t, or Steady's max while
  // paused.
  Steady::time_point WhenReached(MachineTime t);

  void Start() override;
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime t) override;
  void SleepUntil(MachineTime t) override;
  void Wake() override;
  // A post's mark is the machine time real time had reached when posted.
  MachineTime MarkKeyPost() override { return PacedNow(); }
  // Scheduled rather than at once: a post's bytes leave at their own time,
  // which may lie a little ahead of the machine's.
  MachineTime KeyPostTime(const KeyPost& post) override;

 private:
  // Moves machine time to t once real time is there, sleeping until then, or
  // answers at once without moving when it may stop short.
  MachineTime Advance(MachineTime t, bool may_stop_short);
  MachineTime PacedNowLocked(Steady::time_point at) const;
  Steady::time_point WhenReachedLocked(MachineTime t) const;
  // Waits, the lock held on entry and on return, until the real time or a
  // notification.
  void Wait(std::unique_lock<std::mutex>& lock, Steady::time_point until);

  const double speed_;
  KeyRecorder recorder_;
  Waiter waiter_;
  MachineTime now_ = 0;                 // machine thread only
  PacedPosts posts_;                    // machine thread only

  std::mutex mutex_;
  std::condition_variable wakeup_;
  Steady::time_point start_ = Steady::now();
  Steady::duration paused_total_{};
  Steady::time_point paused_at_{};
  bool paused_ = false;
};

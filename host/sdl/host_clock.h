#pragma once
// The two time axes of the SDL host: microseconds since main() on the steady
// clock (input, the window's wake-ups, the timing log), and the machine's
// time, which real time paces from the boot on and which stands still while
// the game is paused.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

#include "host/sdl/paced_clock.h"
#include "platform/machine.h"

class HostClock {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  explicit HostClock(PacedClock& machine) : start_(Clock::now()), machine_(&machine) {}

  int64_t MicrosSinceStart(Clock::time_point t = Clock::now()) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count();
  }

  // From the machine's thread, once it has booted.
  void MarkBoot() { booted_.store(true, std::memory_order_release); }
  // From any thread; the machine's times below mean something only once true.
  bool Booted() const { return booted_.load(std::memory_order_acquire); }
  // The machine time that real time has reached.
  MachineTime MachineNow() const { return machine_->PacedNow(); }
  // When real time reaches a machine time, as microseconds since main();
  // kNever while paused.
  int64_t MicrosOf(MachineTime t) const {
    const Clock::time_point when = machine_->WhenReached(t);
    return when == Clock::time_point::max() ? kNever : MicrosSinceStart(when);
  }

 private:
  const Clock::time_point start_;
  PacedClock* machine_;
  std::atomic<bool> booted_{false};
};

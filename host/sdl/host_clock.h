#pragma once
// The two time axes of the SDL host: microseconds since main() on the steady
// clock (input, the window's wake-ups, the timing log), and the machine's
// time, which follows the same clock from the boot on.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/machine.h"

class HostClock {
 public:
  using Clock = std::chrono::steady_clock;

  HostClock() : start_(Clock::now()) {}

  int64_t MicrosSinceStart(Clock::time_point t = Clock::now()) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - start_).count();
  }

  // From the machine's thread, right before it boots.
  void MarkBoot() {
    boot_ = Clock::now();
    booted_.store(true, std::memory_order_release);
  }
  // From any thread; the machine's times below mean something only once true.
  bool Booted() const { return booted_.load(std::memory_order_acquire); }
  MachineTime MachineNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - boot_).count() * 1000;
  }
  // A machine time as microseconds since main().
  int64_t MicrosOf(MachineTime t) const { return MicrosSinceStart(boot_) + t / kPicosecondsPerMicrosecond; }

 private:
  const Clock::time_point start_;
  Clock::time_point boot_{};  // written once, before booted_
  std::atomic<bool> booted_{false};
};

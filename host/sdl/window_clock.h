#pragma once
// The window's side of the paced clock: its time is the steady clock's since
// the process began, and the machine gives the thread back by switching from
// its fiber to the window's event loop.
#include "host/common/paced_clock.h"
#include "host/sdl/machine_fiber.h"

// Nanoseconds of the steady clock since the process began.
HostTime WindowNow();
// The same, as the timing log's microseconds.
inline long long MicrosOf(HostTime t) { return static_cast<long long>(t / 1000); }

class WindowPacedHost final : public PacedHost {
 public:
  // The fiber the machine runs on; its yields are the clock's.
  void SetFiber(MachineFiber* fiber) { fiber_ = fiber; }
  HostTime Now() override { return WindowNow(); }
  void Yield(HostTime until) override { if (fiber_) fiber_->HandBack(until); }
  // The event loop looks at the inbox before it sleeps; posts come from its own thread.
  void Wake() override {}

 private:
  MachineFiber* fiber_ = nullptr;
};

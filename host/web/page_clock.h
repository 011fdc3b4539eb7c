#pragma once
// The machine on the page's clock: machine time follows the page's monotonic
// clock (performance.now), and a sleep gives the page back (Asyncify) until
// it is due or one of the page's event handlers has posted something. The
// handlers run on the machine's thread while it sleeps, so the inbox is the
// same-thread one.
#include "platform/clock.h"

class PageClock final : public SameThreadInboxClock {
 public:
  void Start() override;
  MachineTime Now() override;
  MachineTime AdvanceTo(MachineTime) override { return Now(); }
  void SleepUntil(MachineTime t) override;
  void PostKeyBytes(std::span<const uint8_t> bytes) override;
  void PostEnd(int exit_code) override;
  // Ends a sleep without posting: the host scheduled something the sleep's
  // deadline did not know of.
  void Wake();

 private:
  double start_ms_ = 0;
  MachineTime last_ = 0;
};

#pragma once
// The clock a key script replays on: machine time moves only as the machine
// asks, as the virtual clock's does, so the run is the headless player's, and
// yet the page gets its event loop back as the run goes. Paced, machine time
// goes no faster than the page's clock (a shared game, watched as it was
// played); unpaced, as fast as it computes, in slices of a few milliseconds
// of the page's time, so a long script leaves the tab answering.
#include "platform/clock.h"

class ReplayClock final : public MachineClock {
 public:
  explicit ReplayClock(bool paced) : paced_(paced) {}

  void Start() override;
  MachineTime Now() override { return now_; }
  // At a wait the page's time has not reached (paced), or one past the
  // slice's end (unpaced), the page runs until then; then machine time is t.
  // An instruction's bus time never waits.
  MachineTime AdvanceTo(MachineTime t) override;
  void SleepUntil(MachineTime t) override;
  void Wake() override;

 private:
  bool Reached(MachineTime t);

  const bool paced_;
  MachineTime now_ = 0;
  double start_ms_ = 0;        // the page's time at power-on
  double slice_start_ms_ = 0;  // the page's time the slice under way began
  uint32_t waits_ = 0;         // waits since the page's time was last read (unpaced)
};

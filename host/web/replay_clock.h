#pragma once
// The clock a key script replays on as fast as it computes: machine time
// moves only as the machine asks, as the virtual clock's does, so the run is
// the headless player's, and yet the page gets its event loop back every few
// milliseconds of the page's time, so a long script leaves the tab answering.
// (A shared game is watched on the page's own clock, at the speed it was
// played.)
#include <cstdint>

#include "platform/clock.h"

class ReplayClock final : public MachineClock {
 public:
  void Start() override;
  MachineTime Now() override { return now_; }
  // At a wait past the slice's end the page runs first; then machine time is
  // t. An instruction's bus time never waits.
  MachineTime AdvanceTo(MachineTime t) override;
  void SleepUntil(MachineTime t) override;
  void Wake() override;

 private:
  bool SliceLeft();

  MachineTime now_ = 0;
  double slice_start_ms_ = 0;  // the page's time the slice under way began
  uint32_t waits_ = 0;         // waits since the page's time was last read
};

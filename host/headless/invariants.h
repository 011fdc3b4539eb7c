#pragma once
// Checks of a long run: the game's state after every tick and the firmware's
// time of day against the calls chained to it, watched from IRQ 0's entries;
// and the process's memory, reported at a fixed machine-time interval.
#include <cstdint>
#include <string>

#include "platform/host.h"

// The exit code of a run that broke an invariant.
inline constexpr int kInvariantBroken = 3;

class InvariantChecker : public MachineObserver {
 public:
  // The state that IRQ 0 finds is the state that the previous tick left.
  void OnInterrupt(MachineTime t, int irq) override;
  // The last tick's state and the count after the last IRQ 0, once the run is over.
  void Finish(const RunResult& result);
  // Whether a check failed; the first failure was written to stderr.
  bool Broken() const { return broken_; }

 private:
  void CheckState(MachineTime t);
  uint32_t ExpectedCount() const;
  void CheckCount(MachineTime t);
  void Fail(MachineTime t, const std::string& what);

  bool broken_ = false;
  uint64_t ticks_done_ = 0;
  bool seen_irq0_ = false;
  bool attract_seen_ = false;
  bool play_begun_ = false;
  // IRQ 0's handler changes hands at TimerStart and TimerStop; the count at
  // each change and the entries since then give the count the firmware keeps.
  bool program_owns_irq0_ = false;
  uint32_t segment_base_ = 0;
  uint64_t segment_entries_ = 0;
};

// Prints the process's resident memory (VmRSS) and its peak (VmHWM) to stderr
// now and then every interval of machine time; MachineBoot must have run.
void ScheduleMemoryReports(MachineTime interval);
// The same line once, for the end of a run.
void ReportMemory(MachineTime t);

/*
 * Checks the game and the firmware's tick count during a run, at the entry of IRQ 0. OnInterrupt
 * splits the run into segments by who owns the timer vector, and compares the counter with the
 * segment's base plus what its entries must have added. While TimerHandler owns the vector, the
 * game's state is checked too. The first failure stays in broken_ and stops further checks; Finish
 * repeats them for what the last tick left. The memory reports share none of this state.
 */
#include "host/headless/invariants.h"

#include <cstdio>
#include <cstring>

#include "host/common/game_probe.h"
#include "host/common/trace.h"
#include "platform/host.h"
#include "services/timer.h"

namespace {

constexpr uint64_t kPitCountsPerFirmwareTick = 65536;
constexpr uint8_t kTimerVector = 0x08;

bool IsStep(int16_t step) { return step == 1 || step == -1; }

// The value of a "Name:   1234 kB" line of /proc/self/status, -1 when absent.
long StatusKilobytes(const char* status, const char* name) {
  const char* at = std::strstr(status, name);
  if (!at) return -1;
  long value = -1;
  // value stays -1 when no number follows the name.
  std::sscanf(at + std::strlen(name), " %ld", &value);
  return value;
}

// Each report books the next one, so a single chain of calls runs on: an interval of 1000 ms asks
// for reports at 1000, 2000 and 3000 ms.
void ReportAndReschedule(MachineTime interval) {
  const MachineTime now = MachineNow();
  ReportMemory(now);
  MachineScheduleHostCall(now + interval, [interval] { ReportAndReschedule(interval); });
}

}  // namespace

void InvariantChecker::Fail(MachineTime t, const std::string& what) {
  if (broken_) return;
  broken_ = true;
  std::fprintf(stderr, "paddle13-headless: invariant broken at %s ms after %llu ticks: %s\n",
               FormatMilliseconds(t).c_str(),
               static_cast<unsigned long long>(ticks_done_), what.c_str());
}

void InvariantChecker::CheckState(MachineTime t) {
  const GameFacts s = ProbeGame();
  // BestScore is compared with Score only after attract mode has been seen and then left; both
  // flags stay set from then on.
  if (s.attract) attract_seen_ = true;
  if (attract_seen_ && !s.attract) play_begun_ = true;
  const auto field = [](const char* name, int value) { return std::string(name) + " " + std::to_string(value); };
  const auto outside = [](int most) { return " outside 0-" + std::to_string(most); };
  if (s.ball_x < 0 || s.ball_x > s.ball_max_x) return Fail(t, field("BallX", s.ball_x) + outside(s.ball_max_x));
  if (s.ball_y < 0 || s.ball_y > s.ball_max_y) return Fail(t, field("BallY", s.ball_y) + outside(s.ball_max_y));
  if (s.paddle_x < 0 || s.paddle_x > s.paddle_max_x || s.paddle_x % 2 != 0) {
    return Fail(t, field("PaddleX", s.paddle_x) + " odd or" + outside(s.paddle_max_x));
  }
  if (!IsStep(s.ball_dx)) return Fail(t, field("BallDX", s.ball_dx) + " is not +1 or -1");
  if (!IsStep(s.ball_dy)) return Fail(t, field("BallDY", s.ball_dy) + " is not +1 or -1");
  if (play_begun_ && s.best_score < s.score) {
    return Fail(t, field("BestScore", s.best_score) + " below " + field("Score", s.score));
  }
}

// The firmware's own handler counts every IRQ 0 it gets. TimerHandler, from
// the TimerStart that set TickPhase to 0, chains to it on each tick on which
// the phase carries: ticks x 11931 div 65536 times in all. A day's worth of
// counts starts the count again at 0.
uint32_t InvariantChecker::ExpectedCount() const {
  // Multiplying before dividing keeps the fraction across ticks: with the divisor 11931, 5 entries
  // give 59655 / 65536 = 0 and 6 give 71586 / 65536 = 1. Under the firmware's own handler each
  // entry counts as one.
  const uint64_t chained = program_owns_irq0_
                               ? segment_entries_ * kTimerDivisor / kPitCountsPerFirmwareTick
                               : segment_entries_;
  return static_cast<uint32_t>((segment_base_ + chained) % kFirmwareTicksPerDay);
}

void InvariantChecker::CheckCount(MachineTime t) {
  const uint32_t count = MachineFirmwareTicks();
  const uint32_t expected = ExpectedCount();
  if (count != expected) {
    Fail(t, "0040:006Ch holds " + std::to_string(count) + " where the chained calls give " + std::to_string(expected));
  }
}

void InvariantChecker::OnInterrupt(MachineTime t, int irq) {
  if (irq != 0 || broken_) return;
  const bool program = MachineVectorHandler(kTimerVector) == TimerHandler;
  // The machine has counted this entry already; its tick has not run yet.
  ticks_done_ = MachineProgramInterrupts(0) - (program ? 1 : 0);
  if (!seen_irq0_) {
    seen_irq0_ = true;
    segment_base_ = MachineFirmwareTicks();
    program_owns_irq0_ = program;
  } else if (program != program_owns_irq0_) {
    // The old segment is closed with its own owner and entry count, so ExpectedCount must run
    // before either is changed.
    segment_base_ = ExpectedCount();
    segment_entries_ = 0;
    program_owns_irq0_ = program;
  }
  // The count is compared before this entry is added, because its handler has not run yet.
  CheckCount(t);
  if (program) CheckState(t);
  ++segment_entries_;
  if (broken_) MachineRequestEnd(kInvariantBroken);
}

void InvariantChecker::Finish(const RunResult& result) {
  if (broken_) return;
  // The run is over, so the total is taken whole, without the subtraction OnInterrupt makes for a
  // tick still to run.
  ticks_done_ = MachineProgramInterrupts(0);
  if (ticks_done_ > 0) CheckState(result.end_time);
  // A reset powers the machine on again, its data area cleared.
  if (seen_irq0_ && result.ended_by != EndedBy::Reset) CheckCount(result.end_time);
}

void ReportMemory(MachineTime t) {
  // The zeroed buffer stays an empty string when the file cannot be opened, and both figures then
  // print as -1.
  char status[8192] = {};
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    const size_t n = std::fread(status, 1, sizeof status - 1, f);
    status[n] = '\0';
    std::fclose(f);
  }
  std::fprintf(stderr, "paddle13-headless: memory at %s ms: VmRSS %ld kB, VmHWM %ld kB\n",
               FormatMilliseconds(t).c_str(), StatusKilobytes(status, "VmRSS:"),
               StatusKilobytes(status, "VmHWM:"));
}

void ScheduleMemoryReports(MachineTime interval) {
  MachineScheduleHostCall(interval, [interval] { ReportAndReschedule(interval); });
}

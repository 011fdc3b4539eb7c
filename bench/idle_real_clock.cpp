// Runs the machine on the real clock for a number of seconds, a program idling
// in HLT with IRQ 0 at 100 Hz and the VGA timeline running, and prints the
// process's CPU share and the spread of the tick intervals it saw.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/ports.h"
#include "tests/support/machine_setup.h"

namespace {

// One wall-clock stamp for each IRQ 0, appended by the handler and read by main once its waiting
// loop has ended.
std::vector<std::chrono::steady_clock::time_point> g_ticks;

void TickHandler() {
  g_ticks.push_back(std::chrono::steady_clock::now());
  // The end-of-interrupt command to the interrupt controller; without it the next IRQ 0 would stay
  // blocked.
  outb(0x20, 0x20);
}

// User plus system time of the whole process, all threads included, so main takes the difference
// of two calls.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  // Room for 10% more ticks than 100 Hz gives, plus 16 (1116 for 10 s), so the handler's push_back
  // need not reallocate and disturb the intervals being measured.
  g_ticks.reserve(static_cast<size_t>(seconds * 110) + 16);
  MachineConfig config;
  RealClock clock;
  config.clock = &clock;
  MachineBoot(config);
  BiosSetVideoMode(kGraphicsMode);
  DosSetInterruptVector(0x08, TickHandler);
  ProgramPitChannel0(kDivisor100Hz);
  double cpu_before = CpuSeconds();
  auto wall_before = std::chrono::steady_clock::now();
  // Machine time counts picoseconds, hence 1e12 to the second.
  MachineTime end = MachineNow() + static_cast<MachineTime>(seconds * 1e12);
  while (MachineNow() < end) WaitForInterrupt();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  double cpu = CpuSeconds() - cpu_before;
  std::vector<double> intervals;
  for (size_t i = 1; i < g_ticks.size(); ++i) {
    intervals.push_back(std::chrono::duration<double, std::micro>(g_ticks[i] - g_ticks[i - 1]).count());
  }
  std::vector<double> spread;
  // The ideal interval is the divisor over the PIT's input clock: 11931 / 1193182 s, about 9999.3
  // us.
  for (double v : intervals) spread.push_back(std::abs(v - 1e6 * 11931.0 / 1193182.0));
  std::sort(spread.begin(), spread.end());
  // The first stamp only opens an interval, so n stamps span n - 1 of them.
  double rate = static_cast<double>(g_ticks.size() - 1) /
                std::chrono::duration<double>(g_ticks.back() - g_ticks.front()).count();
  std::printf("idle machine on the real clock: %.1f s wall, %.3f s CPU = %.2f%% of one core\n", wall, cpu,
              100.0 * cpu / wall);
  // The percentiles are plain indices into the sorted deviations: of 999, the median is entry 499
  // and p99 entry 989.
  std::printf("tick rate %.4f per second (ideal 100.0069); |interval - 9999.3 us|: median %.0f us, p99 %.0f us, max %.0f us\n",
              rate, spread[spread.size() / 2], spread[spread.size() * 99 / 100], spread.back());
  return 0;
}

#include <benchmark/benchmark.h>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"
#include "tests/support/machine_setup.h"

namespace {

struct CountScanOuts : MachineObserver {
  int scan_outs = 0;
  void OnScanOut(MachineTime, const ScanOut&) override { ++scan_outs; }
};

void TickHandler() { outb(0x20, 0x20); }

// One machine-second of a program idling in HLT with IRQ 0 at 100 Hz and the
// graphics mode's 70 scan-outs: the cost of the virtual clock itself.
void BM_VirtualMachineSecond(benchmark::State& state) {
  CountScanOuts observer;
  MachineConfig config;
  config.observer = &observer;
  MachineBoot(config);
  BiosSetVideoMode(kGraphicsMode);
  DosSetInterruptVector(0x08, TickHandler);
  ProgramPitChannel0(kDivisor100Hz);
  for (auto _ : state) {
    MachineTime end = MachineNow() + kPicosecondsPerSecond;
    while (MachineNow() < end) WaitForInterrupt();
  }
  state.counters["scan_outs_per_iter"] =
      benchmark::Counter(observer.scan_outs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VirtualMachineSecond)->Unit(benchmark::kMicrosecond);

// 70 frames of the main flow's wait for the retrace: out of any retrace under
// way, then into the next one, polling port 3DAh as the program does.
void BM_RetracePolls(benchmark::State& state) {
  MachineBoot(MachineConfig{});
  BiosSetVideoMode(kGraphicsMode);
  for (auto _ : state) {
    for (int frame = 0; frame < 70; ++frame) {
      while (inb(kInputStatus1) & kStatusVerticalRetrace) {
      }
      while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
      }
    }
  }
}
BENCHMARK(BM_RetracePolls)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Boots the emulated machine, runs small handlers and programs on it, and checks what they leave
 * behind against machine time, which is counted in picoseconds. Timer tests put a counting handler
 * on vector 08h, set the divisor and let time pass with MachineWaitUntil. Polling tests read ports
 * in loops and look at how far MachineNow has moved. The end-request tests schedule a host call
 * first and then hand an endless program to MachineRun, so the request is already waiting when the
 * program starts.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/chips/vga.h"
#include "tests/support/machine_setup.h"

namespace {

// Global because the interrupt handlers are plain functions that cannot reach the fixture; SetUp
// zeroes it for each test.
int g_irq0_calls = 0;
void CountingHandlerWithEoi() {
  ++g_irq0_calls;
  outb(kPicCommand, kEndOfInterrupt);
}
// Leaves IRQ 0 in service, so no further tick gets through until the test itself sends the end of
// interrupt.
void CountingHandlerWithoutEoi() { ++g_irq0_calls; }

class MachineTest : public ::testing::Test {
 protected:
  // Booting puts machine time back to 0, which lets tests use absolute times. One test also calls
  // this between its cases for a fresh start.
  void SetUp() override {
    MachineBoot(MachineConfig{});
    g_irq0_calls = 0;
  }
};

TEST_F(MachineTest, DivisorOf11931GivesIrq0At100Hz) {
  DosSetInterruptVector(0x08, CountingHandlerWithEoi);
  ProgramPitChannel0(11931);
  MachineTime start = MachineNow();
  MachineWaitUntil(start + 10 * kPicosecondsPerSecond);
  // 1,193,182 / 11,931 = 100.0069 ticks a second.
  EXPECT_EQ(g_irq0_calls, 1000);
  // The count runs on from the first ten seconds. The small excess over 100 Hz adds up: 1,193,182
  // * 3600 / 11,931 = 360,024.7, so 24 ticks more than an even 100 a second would give.
  MachineWaitUntil(start + 3600 * kPicosecondsPerSecond);
  EXPECT_EQ(g_irq0_calls, 360'024);
}

TEST_F(MachineTest, IrqTimesStayExactOverHours) {
  DosSetInterruptVector(0x08, CountingHandlerWithEoi);
  // Power-on rate: 65,536 input clocks per IRQ from time 0.
  MachineTime hours = 5 * 3600 * kPicosecondsPerSecond;
  MachineWaitUntil(hours);
  // Five hours are about 21.48 billion input clocks, more than 32 bits hold. Divided by 65,536
  // that is 327,717 whole periods, so a rounding error repeated in each period would show up as a
  // wrong count.
  int64_t clocks = PitClockAtOrAfter(hours);
  EXPECT_EQ(g_irq0_calls, clocks / 65536);
}

TEST_F(MachineTest, InterruptInServiceBlocksItsLineUntilEoi) {
  DosSetInterruptVector(0x08, CountingHandlerWithoutEoi);
  ProgramPitChannel0(11931);
  MachineWaitUntil(MachineNow() + kPicosecondsPerSecond);
  // About a hundred ticks fall due in this second, but the first one is never acknowledged, so bit
  // 0 of the in-service register stays set and holds back the rest.
  EXPECT_EQ(g_irq0_calls, 1);
  EXPECT_EQ(PicInService() & 1, 1);
  outb(kPicCommand, kEndOfInterrupt);
  // The request that came meanwhile is still pending and is taken at once.
  EXPECT_EQ(g_irq0_calls, 2);
}

TEST_F(MachineTest, InterruptsOffHoldsIrqsBackUntilRestored) {
  DosSetInterruptVector(0x08, CountingHandlerWithEoi);
  ProgramPitChannel0(11931);
  {
    InterruptsOff guard;
    // Some five ticks of 10 ms fall due here while the guard holds them back.
    MachineWaitUntil(MachineNow() + 50 * kPicosecondsPerMillisecond);
    EXPECT_EQ(g_irq0_calls, 0);
    {
      // The inner guard must put back the state it found, which is off, rather than simply switch
      // interrupts on when it goes out of scope.
      InterruptsOff nested;
    }
    EXPECT_FALSE(InterruptsEnabled());
  }
  // Edge-triggered: the ticks missed while IF was clear collapse into one.
  EXPECT_EQ(g_irq0_calls, 1);
}

TEST_F(MachineTest, WaitForInterruptReturnsAfterAHandlerRan) {
  DosSetInterruptVector(0x08, CountingHandlerWithEoi);
  ProgramPitChannel0(11931);
  MachineTime before = MachineNow();
  WaitForInterrupt();
  EXPECT_EQ(g_irq0_calls, 1);
  // One period is 11,931 / 1,193,182 s, or 9,999.3 us, so the limit leaves about 10 us for the
  // wait to return.
  EXPECT_LE(MachineNow() - before, 10'010 * kPicosecondsPerMicrosecond);
}

TEST_F(MachineTest, VectorsGetAndSet) {
  InterruptHandler firmware = DosGetInterruptVector(0x08);
  DosSetInterruptVector(0x08, CountingHandlerWithEoi);
  EXPECT_EQ(DosGetInterruptVector(0x08), CountingHandlerWithEoi);
  DosSetInterruptVector(0x08, firmware);
  EXPECT_EQ(DosGetInterruptVector(0x08), firmware);
}

TEST_F(MachineTest, RetraceEdgesAt70Hz) {
  // Poll for retrace starts as a program does and time them.
  std::vector<MachineTime> starts;
  // 71 starts enclose 70 whole frames, hence the 70.0 in the rate below. The first inner loop
  // leaves a retrace still in progress, so that the second one stops at a fresh start and not in
  // the middle of the same retrace.
  for (int i = 0; i < 71; ++i) {
    while (inb(kInputStatus1) & kStatusVerticalRetrace) {
    }
    while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
    }
    starts.push_back(MachineNow());
  }
  // 800 x 449 dots at 25.175 MHz: 14,268.1 us a frame.
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), 14'268'123'138.0, 2e6);
  }
  double hz = 70.0 * kPicosecondsPerSecond / static_cast<double>(starts.back() - starts.front());
  EXPECT_NEAR(hz, 70.086, 0.001);
  // Each start is seen within a microsecond of the edge: the poll does not overshoot.
  MachineTime frame0 = VgaFrameStart(0);
  // The remainder by the frame length gives the place within a frame. Retrace begins after 412
  // lines of 800 dots, about 13,092 us into it.
  MachineTime edge = (starts[5] - frame0) % (VgaFrameStart(1) - frame0);
  EXPECT_NEAR(static_cast<double>(edge), 412.0 * 800 / 25.175e6 * 1e12, 2e6);
}

TEST_F(MachineTest, OnlyALongRunOfOneReadAtOnePlaceWithNothingBetweenWaits) {
  // Port 60h keeps its byte until the keyboard sends another; the first event
  // that could change anything is the firmware's tick at 54.9 ms. Each read
  // is a bus cycle of a microsecond.
  constexpr MachineTime kUs = kPicosecondsPerMicrosecond;
  // A case gives the range in which machine time must lie after its reads. Equal limits mean that
  // the reads cost their bus cycles and nothing more; kNoDeadline leaves the upper end open. 200
  // reads in a row are still only counted, while 300 must be taken for a wait and skip ahead to
  // the next event.
  struct Case {
    const char* what;
    void (*reads)();
    MachineTime at_least;
    MachineTime at_most;
  } cases[] = {
      {"a counted loop of three reads", [] { for (int i = 0; i < 3; ++i) inb(kKeyboardData); }, 3 * kUs, 3 * kUs},
      {"a counted loop of 200 reads", [] { for (int i = 0; i < 200; ++i) inb(kKeyboardData); }, 200 * kUs,
       200 * kUs},
      {"the status port read 300 times", [] { for (int i = 0; i < 300; ++i) inb(kKeyboardStatus); },
       50 * kPicosecondsPerMillisecond, kNoDeadline},
      {"a poll for a byte that the keyboard sends at 30 ms",
       [] {
         // The byte is scheduled before polling starts, so the loop has an event to wait for. The
         // 1 ms of slack covers the time between the byte's departure and the read that sees it.
         MachineScheduleKeyByte(30 * kPicosecondsPerMillisecond, 0x1E);
         while (inb(kKeyboardData) == 0) {
         }
       },
       30 * kPicosecondsPerMillisecond, 31 * kPicosecondsPerMillisecond},
      {"reads at 300 places",
       [] {
         // The two calls take turns, so neither place gets a run of reads without the other
         // between, although all 300 go to the same port.
         for (int i = 0; i < 150; ++i) {
           inb(kKeyboardData);
           inb(kKeyboardData);
         }
       },
       300 * kUs, 300 * kUs},
      {"a loop that calls the firmware between its reads",
       [] {
         for (int i = 0; i < 300; ++i) {
           inb(kKeyboardData);
           BiosKeyAvailable();
         }
       },
       300 * kUs, 300 * kUs},
  };
  for (const Case& c : cases) {
    // Starts the clock at 0 again, so MachineNow after the reads is the time that this case alone
    // took.
    SetUp();
    c.reads();
    EXPECT_GE(MachineNow(), c.at_least) << c.what;
    EXPECT_LE(MachineNow(), c.at_most) << c.what;
  }
}

TEST_F(MachineTest, RetraceLastsAbout64Microseconds) {
  while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
  }
  MachineTime start = MachineNow();
  while (inb(kInputStatus1) & kStatusVerticalRetrace) {
  }
  // The retrace is two lines long: 1,600 dots at 25.175 MHz make 63.56 us.
  EXPECT_NEAR(static_cast<double>(MachineNow() - start), 63.56e6, 2e6);
}

TEST_F(MachineTest, HostCallsRunAtTheirTime) {
  std::vector<MachineTime> seen;
  // Scheduled with the later call first, to show that the order of times counts and not the order
  // of scheduling. Both lambdas hold a reference to the local vector, so they have to run before
  // the test returns.
  MachineScheduleHostCall(5 * kPicosecondsPerMillisecond, [&] { seen.push_back(MachineNow()); });
  MachineScheduleHostCall(2 * kPicosecondsPerMillisecond, [&] { seen.push_back(MachineNow()); });
  MachineWaitUntil(10 * kPicosecondsPerMillisecond);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 2 * kPicosecondsPerMillisecond);
  EXPECT_EQ(seen[1], 5 * kPicosecondsPerMillisecond);
}

int g_entry_stage = 0;
void EndlessIdleProgram() {
  g_entry_stage = 1;
  // Has no way out of its own; only the host's request can end it.
  for (;;) WaitForInterrupt();
}

TEST_F(MachineTest, HostEndRequestEndsTheProgramAtTheNextInterruptPoint) {
  MachineScheduleHostCall(30 * kPicosecondsPerMillisecond, [] { MachineRequestEnd(130); });
  RunResult result = MachineRun(EndlessIdleProgram);
  EXPECT_EQ(g_entry_stage, 1);
  EXPECT_EQ(result.exit_code, 130);
  EXPECT_EQ(result.ended_by, EndedBy::Host);
  EXPECT_GE(result.end_time, 30 * kPicosecondsPerMillisecond);
  // The power-on tick comes about every 54.9 ms, so the limit leaves room for the idle program to
  // be woken by one after the request at 30 ms.
  EXPECT_LT(result.end_time, 100 * kPicosecondsPerMillisecond);
}

// Programs that keep interrupts off for good: a counted loop of port reads,
// a poll of the retrace's status, an idle wait with IF clear.
void PortReadsWithInterruptsOff() {
  InterruptsOff guard;
  // Endless in practice: 2^64 - 1 reads of a microsecond each would take over half a million years
  // of machine time.
  for (uint64_t i = 0; i < ~uint64_t{0}; ++i) inb(0x61);
}
void RetracePollWithInterruptsOff() {
  DisableInterrupts();
  for (;;) inb(kInputStatus1);
}
void IdleWithInterruptsOff() {
  DisableInterrupts();
  for (;;) WaitForInterrupt();
}

// An end request reaches a program whatever its interrupt flag, soon after
// it was made. Each runs in a child, so that one that never ends fails
// instead of hanging the tests.
TEST_F(MachineTest, HostEndRequestEndsAProgramWithInterruptsOff) {
  const struct {
    const char* name;
    void (*program)();
  } cases[] = {
      {"port reads", PortReadsWithInterruptsOff},
      {"retrace poll", RetracePollWithInterruptsOff},
      {"idle", IdleWithInterruptsOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child boots a machine of its own and reports only through its exit status, 0 when code,
    // cause and time are all right. It leaves by _exit so that it does not run on into the
    // parent's remaining tests or exit handlers.
    if (child == 0) {
      MachineBoot(MachineConfig{});
      MachineScheduleHostCall(30 * kPicosecondsPerMillisecond, [] { MachineRequestEnd(130); });
      const RunResult result = MachineRun(c.program);
      const bool soon = result.end_time >= 30 * kPicosecondsPerMillisecond &&
                        result.end_time < 100 * kPicosecondsPerMillisecond;
      ::_exit(result.exit_code == 130 && result.ended_by == EndedBy::Host && soon ? 0 : 1);
    }
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop looks every 10 ms
    // for up to about five seconds of real time.
    for (int waited_ms = 0; waited_ms < 5000 && (done = ::waitpid(child, &status, WNOHANG)) == 0; waited_ms += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: the child is killed and then waited for, so that it does not stay behind as a
    // zombie, and the remaining cases go on.
    if (done == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the program was never ended";
      continue;
    }
    // False when a signal ended the child, so a crash is not mistaken for an exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "ended otherwise than asked, or late";
  }
}

}  // namespace

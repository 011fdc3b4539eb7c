#include <gtest/gtest.h>

#include <vector>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/runtime/runtime.h"
#include "services/timer.h"
#include "tests/support/program_state.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

int g_calls = 0;
// The ticks (1-based) on which the firmware's time of day moved, seen from the callback.
std::vector<int> g_chained_on;
uint32_t g_time_of_day = 0;

uint32_t TimeOfDay() { return MemL(kBiosDataSegment, kTimerCount); }

void CountingCallback() {
  ++g_calls;
  if (TimeOfDay() != g_time_of_day) g_chained_on.push_back(g_calls);
  g_time_of_day = TimeOfDay();
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineBoot(MachineConfig{});
    ResetProgram();
    g_calls = 0;
    g_chained_on.clear();
    g_time_of_day = TimeOfDay();
    TimerInit();
  }
  static void RunTicks(int n) {
    const int target = g_calls + n;
    while (g_calls < target) WaitForInterrupt();
  }
};

TEST_F(TimerTest, FirstHundredTicksCallTheCallbackEachTimeAndChain18Times) {
  TickCallback = CountingCallback;
  TimerStart();
  EXPECT_EQ(MachineVector(kTimerVector), TimerHandler);
  EXPECT_EQ(PitDivisor(0), kTimerDivisor);
  RunTicks(100);
  EXPECT_EQ(g_calls, 100);
  EXPECT_EQ(g_chained_on,
            (std::vector<int>{6, 11, 17, 22, 28, 33, 39, 44, 50, 55, 61, 66, 72, 77, 83, 88, 94, 99}));
}

TEST_F(TimerTest, Over65536TicksThePreviousHandlerRunsExactly11931Times) {
  TickCallback = CountingCallback;
  TimerStart();
  const uint32_t before = TimeOfDay();
  RunTicks(65536);
  EXPECT_EQ(TimeOfDay() - before, 11931u);
  EXPECT_EQ(TickPhase, 0) << "65,536 x 11,931 is a whole number of carries";
}

TEST_F(TimerTest, TimeOfDayKeepsTheFirmwareRateForAnHour) {
  TickCallback = CountingCallback;
  TimerStart();
  MachineWaitUntil(3600 * kPicosecondsPerSecond);
  // 3,600 s x 1,193,182 Hz / 65,536 = 65,543.07 firmware ticks; the running
  // timer may trail by the part of one 100 Hz tick that has not come yet.
  EXPECT_NEAR(static_cast<double>(TimeOfDay()), 65543.0, 1.0);
  EXPECT_NEAR(g_calls, 360025, 1);
}

TEST_F(TimerTest, StartWithoutACallbackChangesNothing) {
  TickPhase = 1234;
  TimerStart();
  EXPECT_EQ(TickPhase, 0);
  EXPECT_EQ(MachineVector(kTimerVector), BiosTimerHandler);
  EXPECT_EQ(PitDivisor(0), 0u);
  EXPECT_EQ(ExitChain, nullptr);
  MachineWaitUntil(MachineNow() + 200 * kMs);
  EXPECT_EQ(MachineProgramInterrupts(0), 0u) << "the firmware handler took every tick";
}

TEST_F(TimerTest, StopPutsBackTheFirmwareRateAndHandler) {
  struct Case {
    const char* what;
    bool started;
  } cases[] = {{"after a start", true}, {"without a start", false}};
  for (const Case& c : cases) {
    SetUp();
    TickCallback = CountingCallback;
    if (c.started) TimerStart();
    MachineWaitUntil(MachineNow() + 50 * kMs);
    TimerStop();
    const int calls = g_calls;
    MachineWaitUntil(MachineNow() + 200 * kMs);
    EXPECT_EQ(g_calls, calls) << c.what;
    EXPECT_EQ(MachineVector(kTimerVector), BiosTimerHandler) << c.what;
    EXPECT_EQ(PitDivisor(0), 0u) << c.what;
  }
}

TEST_F(TimerTest, EveryEndOfTheProgramStopsTheTimer) {
  TickCallback = CountingCallback;
  TimerStart();
  TimerStart();  // a second start must not join the exit chain twice
  MachineWaitUntil(MachineNow() + 50 * kMs);
  EXPECT_THROW(RunError(203), ProgramExit);
  EXPECT_EQ(MachineVector(kTimerVector), BiosTimerHandler);
  EXPECT_EQ(PitDivisor(0), 0u);
  EXPECT_EQ(ExitChain, nullptr);
}

// A callback that lets interrupts in and waits for the next tick, as one that
// ran too long would meet it.
int g_entries = 0;
uint64_t g_nested_interrupts = 0;
void SlowCallback() {
  ++g_entries;
  if (g_entries > 1) return;
  const uint64_t before = MachineProgramInterrupts(0);
  EnableInterrupts();
  MachineWaitUntil(MachineNow() + 12 * kMs);
  g_nested_interrupts = MachineProgramInterrupts(0) - before;
}

TEST_F(TimerTest, TickDuringARunningCallbackSkipsItButStillAcknowledges) {
  struct Case {
    const char* what;
    uint16_t phase;  // TickPhase as the slow tick begins
    uint32_t chained;
  } cases[] = {{"the nested tick sends the end-of-interrupt itself", 0, 0},
               {"the nested tick chains to the firmware", 65535 - 2 * kTimerDivisor + 1, 1}};
  for (const Case& c : cases) {
    SetUp();
    g_entries = 0;
    g_nested_interrupts = 0;
    TickCallback = SlowCallback;
    TimerStart();
    TickPhase = c.phase;
    const uint32_t before = TimeOfDay();
    WaitForInterrupt();  // the slow tick, and the one that comes while it waits
    EXPECT_EQ(g_entries, 1) << c.what;
    EXPECT_EQ(g_nested_interrupts, 1u) << c.what;
    EXPECT_EQ(TimeOfDay() - before, c.chained) << c.what;
    // Only an acknowledged controller delivers the next tick.
    const int entries = g_entries;
    MachineWaitUntil(MachineNow() + 25 * kMs);
    EXPECT_GE(g_entries, entries + 2) << c.what;
    TimerStop();
  }
}

}  // namespace

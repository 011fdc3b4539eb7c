#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
constexpr MachineTime kUs = kPicosecondsPerMicrosecond;

// A clock that follows a host's time the way a browser page's does: time moves
// by itself only while the machine sleeps, each wake-up comes `lateness` after
// its deadline, and a callback due during a sleep posts on the machine's
// thread and ends the sleep there.
class SteppingClock final : public MachineClock {
 public:
  void Start() override { now_ = 0; }
  MachineTime Now() override { return now_; }
  MachineTime AdvanceTo(MachineTime) override { return now_; }
  void SleepUntil(MachineTime t) override {
    sleeps.push_back(t);
    if (post_at < t) {
      now_ = post_at;
      post_at = kNoDeadline;
      inbox().PostKeyBytes(post_bytes, 0);
      return;
    }
    now_ = t + lateness;
  }
  void Wake() override {}

  MachineTime lateness = 0;
  MachineTime post_at = kNoDeadline;
  std::vector<uint8_t> post_bytes;
  std::vector<MachineTime> sleeps;

 private:
  MachineTime now_ = 0;
};

struct CountScanOuts : MachineObserver {
  int scan_outs = 0;
  void OnScanOut(MachineTime, const ScanOut&) override { ++scan_outs; }
};

std::vector<MachineTime> g_ticks;
void TickHandler() {
  g_ticks.push_back(MachineNow());
  outb(kPicCommand, kEndOfInterrupt);
}

std::vector<MachineTime> g_key_times;
uint8_t g_key_byte = 0;
void KeyHandler() {
  g_key_times.push_back(MachineNow());
  g_key_byte = inb(kKeyboardData);
  outb(kPicCommand, kEndOfInterrupt);
}

class ClockSeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ticks.clear();
    g_key_times.clear();
    MachineConfig config;
    config.clock = &clock_;
    config.observer = &observer_;
    MachineBoot(config);
  }
  void TearDown() override { MachineBoot(MachineConfig{}); }

  SteppingClock clock_;
  CountScanOuts observer_;
};

TEST_F(ClockSeamTest, IdleMachineSleepsOnlyForItsTicksAndStillScansOut) {
  BiosSetVideoMode(kGraphicsMode);
  DosSetInterruptVector(kTimerVector, TickHandler);
  outb(kPitControl, 0x34);
  outb(kPitChannel0, 0x9B);
  outb(kPitChannel0, 0x2E);
  clock_.sleeps.clear();
  for (int i = 0; i < 100; ++i) WaitForInterrupt();
  // A second of 100 ticks and 70 refreshes, but the refreshes, which nothing
  // can change while the program sleeps, never cost a wake-up of their own.
  ASSERT_EQ(g_ticks.size(), 100u);
  ASSERT_EQ(clock_.sleeps.size(), g_ticks.size());
  for (size_t i = 0; i < g_ticks.size(); ++i) EXPECT_EQ(clock_.sleeps[i], g_ticks[i]);
  EXPECT_EQ(observer_.scan_outs, 70);
}

TEST_F(ClockSeamTest, KeyPostedDuringASleepIsTakenWhenPosted) {
  DosSetInterruptVector(kKeyboardVector, KeyHandler);
  clock_.post_at = 30 * kMs;
  clock_.post_bytes = {0x1C};
  WaitForInterrupt();
  ASSERT_EQ(g_key_times.size(), 1u);
  EXPECT_EQ(g_key_times[0], 30 * kMs);
  EXPECT_EQ(g_key_byte, 0x1C);
}

TEST_F(ClockSeamTest, PollWokenAfterTheRetraceEndedStillSeesIt) {
  // Later than the whole 64 us retrace: the status is read as of the edge the
  // poll waited for, as a CPU spinning on the port would have seen it.
  clock_.lateness = 100 * kUs;
  while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
  }
  ASSERT_FALSE(clock_.sleeps.empty());
  EXPECT_EQ(clock_.sleeps.back(), VgaNextRetraceEdge(0));
  EXPECT_EQ(MachineNow(), VgaNextRetraceEdge(0) + 100 * kUs);
}

TEST_F(ClockSeamTest, DelaySleepsUntilItsEnd) {
  Delay(5);
  EXPECT_EQ(MachineNow(), 5 * kMs);
  EXPECT_EQ(clock_.sleeps, std::vector<MachineTime>{5 * kMs});
}

TEST(Inbox, PostsFromAnotherThreadWakeASleepAndKeepTheirOrderAndTheFirstEndCode) {
  RealClock clock;
  clock.Start();
  std::thread poster([&clock] {
    const uint8_t press[] = {0x1E};
    const uint8_t release[] = {0x9E};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.inbox().PostKeyBytes(press, 0);
    clock.inbox().PostKeyBytes(release, 0);
    clock.inbox().PostEnd(7);
    clock.inbox().PostEnd(9);
    clock.Wake();
  });
  // Only a post ends a sleep without a deadline: a lost wake-up hangs here.
  clock.SleepUntil(kNoDeadline);
  poster.join();
  EXPECT_TRUE(clock.inbox().HasPosted());
  PostedInput taken;
  clock.inbox().Take(taken);
  ASSERT_EQ(taken.keys.size(), 2u);
  EXPECT_EQ(taken.keys[0].bytes, std::vector<uint8_t>{0x1E});
  EXPECT_EQ(taken.keys[1].bytes, std::vector<uint8_t>{0x9E});
  EXPECT_TRUE(taken.end);
  EXPECT_EQ(taken.end_code, 7);
  EXPECT_FALSE(clock.inbox().HasPosted());
}

}  // namespace

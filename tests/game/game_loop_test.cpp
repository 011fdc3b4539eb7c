/*
 * Drives the game loop on the simulated machine and checks the order and the times of frames and
 * tones, the moment the loop returns, and what shutting down restores. The fixture boots the
 * machine with a Recorder as its observer, and the tests schedule key bytes at machine times
 * before they enter the loop. A scheduled Esc is what makes RunGameLoop return. The tick callback
 * is either a script that sets cues and frame requests or the real game tick with a counter.
 * Script and counters are globals, because a callback takes no arguments, and SetUp clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_loop.h"
#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"
#include "services/keyboard.h"
#include "services/timer.h"
#include "tests/support/program_state.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
constexpr uint8_t kEscMake = 0x01;
constexpr uint8_t kEscBreak = 0x81;
constexpr uint8_t kRightMake = 0x4D;

// What reaches the monitor and the speaker, in order: "frame", "tone <Hz>", "off".
struct Recorder : MachineObserver {
  std::vector<std::string> log;
  std::vector<MachineTime> times;
  // A move counts as a frame when it starts at offset 0 and covers the whole screen. Smaller or
  // shifted moves are left out of the log.
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    if (offset == 0 && count == kMode13hFrameBytes) Note(t, "frame");
  }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override {
    // Adding half the divisor rounds to the nearest hertz. With the PC timer's input of about
    // 1,193,182 Hz, divisor 11,932 gives 100, where plain division would give 99. The divisor is
    // not used when the speaker is off.
    Note(t, on ? "tone " + std::to_string((kPitInputHz + divisor / 2) / divisor) : "off");
  }
  // Both lists grow together, so times[i] is the moment of log[i].
  void Note(MachineTime t, std::string what) {
    log.push_back(std::move(what));
    times.push_back(t);
  }
};

// A tick that does what the test's script says instead of playing.
struct ScriptStep {
  int tick;
  SoundCue cue;
  bool frame;
};
std::vector<ScriptStep> g_script;
int g_ticks = 0;

void ScriptedTick() {
  // Counting before the script is searched makes the first tick number 1.
  ++g_ticks;
  for (const ScriptStep& s : g_script) {
    if (s.tick != g_ticks) continue;
    // A step without a cue leaves a waiting cue as it is, which lets a script ask for a frame
    // alone.
    if (s.cue != SoundCue::None) GameState.SoundCue = s.cue;
    if (s.frame) GameState.FrameReady = 1;
  }
}

void CountedGameTick() {
  ++g_ticks;
  GameTick();
}

int g_sentinel_runs = 0;
ExitProcedure g_sentinel_next = nullptr;
void SentinelExit() {
  ++g_sentinel_runs;
  // Hands the chain on to the procedure that was there before, so that the exit walk continues
  // past this one.
  ExitChain = g_sentinel_next;
}

class GameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config;
    config.observer = &recorder_;
    MachineBoot(config);
    ResetProgram();
    SetUpEndOfAttractMode();
    g_script.clear();
    g_ticks = 0;
    g_sentinel_runs = 0;
    // The log is cleared last, so that nothing recorded during the boot and the attract set-up
    // reaches a test's expectations.
    recorder_.log.clear();
    recorder_.times.clear();
  }

  // Starts the timer as a retrace begins, so that ticks and retraces keep a
  // known phase: ticks every 9.9993 ms, retraces every 14.268 ms after t0.
  MachineTime StartTimerAtRetrace(TickProcedure callback) {
    // Waits out a retrace already in progress, then waits for the next to begin. With the second
    // loop alone, t0 could fall in the middle of a retrace and the phase would be unknown.
    while (inb(kInputStatus1) & kStatusVerticalRetrace) {
    }
    while (!(inb(kInputStatus1) & kStatusVerticalRetrace)) {
    }
    MachineTime t0 = MachineNow();
    TickCallback = callback;
    TimerStart();
    return t0;
  }

  Recorder recorder_;
};

TEST_F(GameLoopTest, StartGameBeginsPlayWithTheOpeningValues) {
  StartGame();
  EXPECT_EQ(GameState.SoundCue, SoundCue::Wall);
  EXPECT_EQ(GameState.Score, 0);
  EXPECT_EQ(GameState.BestScore, 0);
  EXPECT_EQ(GameState.Message.View(), "Vas-y !");
  EXPECT_EQ(GameState.DemoMode, 0);
  // Ball and paddle go on from where the attract mode left them.
  EXPECT_EQ(GameState.PaddleX, 10);
  EXPECT_EQ(GameState.BallX, 33);
  EXPECT_EQ(GameState.BallY, 44);
  EXPECT_EQ(GameState.BallDX, -1);
  EXPECT_EQ(MachineVector(kKeyboardVector), KeyboardHandler);
  EXPECT_EQ(ExitChain, KeyboardRemove);
}

TEST_F(GameLoopTest, FirstFrameOfPlayNeedsNoTickAndIsFollowedByA10msBeep) {
  // No tick ever runs here: only the flag left by the attract mode can start a frame.
  StartGame();
  const MachineTime start = MachineNow();
  // Esc at 100 ms ends the loop, long after the one frame and its tone.
  MachineScheduleKeyByte(start + 100 * kMs, kEscMake);
  RunGameLoop();

  ASSERT_EQ(recorder_.log, (std::vector<std::string>{"frame", "tone 100", "off"}));
  // Retraces are 14.268 ms apart, so the first one begins less than 15 ms after any starting
  // point.
  EXPECT_LT(recorder_.times[0], start + 15 * kMs) << "presented at the first retrace";
  const MachineTime tone = recorder_.times[2] - recorder_.times[1];
  EXPECT_GE(tone, 10 * kMs);
  EXPECT_LT(tone, 10 * kMs + 10 * kPicosecondsPerMicrosecond);

  // The score line shows the reset values, whatever the attract mode counted.
  FrameBuffer expected = *BackgroundBuffer;
  // Drawing is pointed at a copy of the background, so the same text routine builds the expected
  // score line without touching the screen.
  BackBuffer = &expected;
  DrawText(4, 190, 1, TextString::From("000"));
  DrawText(140, 190, 2, TextString::From("Vas-y !"));
  DrawText(290, 190, 3, TextString::From("000"));
  const uint8_t* screen = MemPtr(FarPointer{kVideoSegment, 0});
  const int hud = 190 * kMode13hWidth;
  EXPECT_EQ(std::memcmp(screen + hud, expected.Pixels + hud, 8 * kMode13hWidth), 0);
  EXPECT_EQ(screen[44 * kMode13hWidth + 34], 15) << "the ball's top row at (33, 44)";
  EXPECT_EQ(screen[180 * kMode13hWidth + 10], 15) << "the paddle's left end at 10";
}

TEST_F(GameLoopTest, CuesAndEscFollowTheOrderOfThePass) {
  // Ticks land at about t0 + 10, 20, 30, 40 ... ms and retraces at t0 + 14.3,
  // 28.5, 42.8, 57.1, 71.3 ms: a frame composed on tick 3 is presented at 42.8 ms.
  struct Key {
    int ms;
    uint8_t byte;
  };
  // In the first case ticks 3 and 4, at 30 and 40 ms, both come before the retrace at 42.8 ms. The
  // later cue replaces Wall, so one 200 Hz tone sounds, and the request made by tick 4 still
  // brings a second frame.
  struct Case {
    const char* what;
    std::vector<ScriptStep> script;
    std::vector<Key> keys;
    std::vector<std::string> log;
    // An upper bound on the return. In the fourth case Esc comes at 55 ms and the bound is 59,
    // before tick 6 could ask for another frame at 60 ms.
    int returns_before_ms;
  } cases[] = {
      {"of two cues before the frame is presented, only the latest sounds",
       {{3, SoundCue::Wall, true}, {4, SoundCue::PaddleHit, true}},
       {{90, kEscMake}},
       {"frame", "tone 200", "off", "frame"},
       100},
      {"a cue set during a tone sounds after the next frame",
       {{3, SoundCue::Wall, true}, {5, SoundCue::Miss, true}},
       {{90, kEscMake}},
       {"frame", "tone 100", "off", "frame", "tone 300", "off"},
       100},
      {"Esc during a frame: the frame and its tone complete, then the loop ends",
       {{3, SoundCue::Wall, true}, {4, SoundCue::None, true}},
       {{35, kEscMake}},
       {"frame", "tone 100", "off"},
       55},
      {"Esc with no tick since the last frame ends the loop at once",
       {{3, SoundCue::Wall, true}, {6, SoundCue::None, true}},
       {{55, kEscMake}},
       {"frame", "tone 100", "off"},
       59},
      {"Esc pressed and released before the loop looks is not seen",
       {{3, SoundCue::Wall, true}, {6, SoundCue::None, true}},
       {{35, kEscMake}, {37, kEscBreak}, {90, kEscMake}},
       {"frame", "tone 100", "off", "frame"},
       100},
  };
  for (const Case& c : cases) {
    // The framework calls SetUp once per test, so each case calls it again for a fresh machine,
    // script counter and log.
    SetUp();
    KeyboardInstall();
    // Clears the request and the cue left by the set-up, so that frames and tones come from the
    // script alone.
    GameState.FrameReady = 0;
    GameState.SoundCue = SoundCue::None;
    g_script = c.script;
    const MachineTime t0 = StartTimerAtRetrace(ScriptedTick);
    for (const Key& k : c.keys) MachineScheduleKeyByte(t0 + k.ms * kMs, k.byte);
    RunGameLoop();
    EXPECT_EQ(recorder_.log, c.log) << c.what;
    EXPECT_LT(MachineNow(), t0 + c.returns_before_ms * kMs) << c.what;
  }
}

TEST_F(GameLoopTest, PlayKeepsTheTickRateAndPresentsAtMostOnceARetrace) {
  StartGame();
  TickCallback = CountedGameTick;
  TimerStart();
  const MachineTime start = MachineNow();
  MachineScheduleKeyByte(start, kRightMake);
  MachineScheduleKeyByte(start + 1000 * kMs, kEscMake);
  RunGameLoop();
  // Held from the first tick, Right moves the paddle 2 pixels every tick,
  // however many frames the loop managed.
  EXPECT_NEAR(g_ticks, 100, 1);
  // About 100 ticks move the paddle from 10 to about 210, short of its limit at 260, so no step is
  // lost and the sum is exact.
  EXPECT_EQ(GameState.PaddleX, 10 + 2 * g_ticks);
  const auto frames = std::count(recorder_.log.begin(), recorder_.log.end(), "frame");
  EXPECT_LE(frames, 72) << "70 retraces a second";
  EXPECT_GE(frames, 50) << "a tone can cost a retrace, not most of them";
}

TEST_F(GameLoopTest, ShutDownLeavesTheMachineAsTheProgramFoundIt) {
  g_sentinel_next = ExitChain;
  // The sentinel goes in before StartGame adds the keyboard's procedure, so it is reached only if
  // that procedure passes the chain on.
  ExitChain = SentinelExit;
  TickCallback = GameTick;
  TimerStart();
  StartGame();
  // The timer and the real tick run for 50 ms, so the machine is in full use when ShutDown has to
  // restore it.
  MachineWaitUntil(MachineNow() + 50 * kMs);

  // ShutDown is expected to leave by throwing ProgramExit. If it returned normally, code would
  // stay -1 and the check below would fail.
  int code = -1;
  try {
    ShutDown();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(VgaMode(), kTextMode);
  EXPECT_EQ(PitDivisor(0), 0u) << "65,536: the firmware's rate";
  EXPECT_EQ(MachineVector(kTimerVector), BiosTimerHandler);
  EXPECT_EQ(MachineVector(kKeyboardVector), BiosKeyboardHandler);
  EXPECT_EQ(g_sentinel_runs, 1) << "the exit chain ran once, every procedure in it once";
  EXPECT_EQ(ExitChain, nullptr);
}

}  // namespace

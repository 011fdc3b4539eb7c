// The soak's checker against states and time-of-day counts that no correct
// run produces; the end-to-end tests run the real program under it.
#include "host/headless/invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/game_state.h"
#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "services/timer.h"
#include "host/program/program.h"
#include "tests/support/program_state.h"

namespace {

// Starts each case from a state the checker accepts, with the ball at the far end of its ranges:
// the cases below break them with 313 and 193, one step beyond 312 and 192. The fields are filled
// in after ResetProgram so that it cannot undo them.
void Boot() {
  SetGameProbe(ReadGameFacts);
  MachineConfig config;
  MachineBoot(config);
  ResetProgram();
  GameState.PaddleX = 260;
  GameState.BallX = 312;
  GameState.BallY = 192;
  GameState.BallDX = -1;
  GameState.BallDY = 1;
  GameState.DemoMode = 1;
}

// The checker sees IRQ 0 enter; then the handler in the vector does what it does.
void Irq0(InvariantChecker& checker, MachineTime t, const std::function<void()>& handler = [] {}) {
  checker.OnInterrupt(t, 0);
  handler();
}

// Does to the count what the BIOS timer handler does: one more on each call, and back to 0 on
// reaching kTicksPerDay.
void CountOne() {
  const uint32_t next = MemL(kBiosDataSegment, kTimerCount) + 1;
  SetMemL(kBiosDataSegment, kTimerCount, next >= kTicksPerDay ? 0 : next);
}

TEST(InvariantChecker, EachBrokenFieldIsNamedOnOneLine) {
  struct Case {
    const char* says;
    std::function<void(GameStateRecord&)> spoil;
  };
  const Case cases[] = {
      {"BallX 313", [](GameStateRecord& s) { s.BallX = 313; }},
      {"BallX -1", [](GameStateRecord& s) { s.BallX = -1; }},
      {"BallY 193", [](GameStateRecord& s) { s.BallY = 193; }},
      {"BallY -1", [](GameStateRecord& s) { s.BallY = -1; }},
      {"PaddleX 11", [](GameStateRecord& s) { s.PaddleX = 11; }},
      {"PaddleX 262", [](GameStateRecord& s) { s.PaddleX = 262; }},
      {"PaddleX -2", [](GameStateRecord& s) { s.PaddleX = -2; }},
      {"BallDX 0", [](GameStateRecord& s) { s.BallDX = 0; }},
      {"BallDY 2", [](GameStateRecord& s) { s.BallDY = 2; }},
      {"BestScore 4 below Score 5", [](GameStateRecord& s) { s.Score = 5; s.BestScore = 4; }},
  };
  // Two interrupts with a good state come first, one in the demo and one in play, so the checker
  // has seen play begin before a field is spoilt. The BestScore case depends on that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Boot();
    MachineSetVector(kTimerVector, TimerHandler);
    InvariantChecker checker;
    Irq0(checker, 10);
    GameState.DemoMode = 0;
    Irq0(checker, 20);
    ASSERT_FALSE(checker.Broken());
    c.spoil(GameState);
    testing::internal::CaptureStderr();
    Irq0(checker, 30);
    // The state is still broken at this second interrupt, yet nothing more may be printed: the
    // first newline in the output has to be its last character.
    Irq0(checker, 40);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(checker.Broken());
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }
}

// The scores are compared only after the checker has seen DemoMode go from 1 to 0. Starting with 0
// does not count, so the score of 3 passes at 10 and 20 and is reported at 30.
TEST(InvariantChecker, ScoreAboveBestIsFineUntilPlayBegins) {
  Boot();
  MachineSetVector(kTimerVector, TimerHandler);
  GameState.DemoMode = 0;
  GameState.Score = 3;
  InvariantChecker checker;
  Irq0(checker, 10);
  GameState.DemoMode = 1;
  Irq0(checker, 20);
  EXPECT_FALSE(checker.Broken());
  GameState.DemoMode = 0;
  testing::internal::CaptureStderr();
  Irq0(checker, 30);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(checker.Broken());
}

TEST(InvariantChecker, TimeOfDayFollowsTheChainedCallsAcrossMidnight) {
  for (const bool skip_a_call : {false, true}) {
    SCOPED_TRACE(skip_a_call ? "a chained call missing" : "every call made");
    Boot();
    SetMemL(kBiosDataSegment, kTimerCount, kTicksPerDay - 5);
    InvariantChecker checker;
    MachineTime t = 0;
    // The BIOS handler is still in the vector here, so every interrupt counts one. The times only
    // need to rise.
    for (int i = 0; i < 3; ++i) Irq0(checker, ++t, CountOne);
    MachineSetVector(kTimerVector, TimerHandler);
    // The phase starts at 0 with TimerStart and carries as the real handler's does.
    uint16_t phase = 0;
    int chained = 0;
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < 100; ++tick) {
      Irq0(checker, ++t, [&] {
        const uint16_t before = phase;
        phase = static_cast<uint16_t>(phase + kTimerDivisor);
        // A sum smaller than before means that the 16-bit phase has wrapped, which is when the
        // handler chains to the BIOS. That happens 18 times in the 100 ticks. The counter chained
        // moves only on a wrap and only when a call is to be skipped, so exactly the fourth is
        // left out.
        if (phase < before && !(skip_a_call && ++chained == 4)) CountOne();
      });
    }
    MachineSetVector(kTimerVector, BiosTimerHandler);
    for (int i = 0; i < 3; ++i) Irq0(checker, ++t, CountOne);
    checker.Finish(RunResult{0, EndedBy::Program, t});
    const std::string err = testing::internal::GetCapturedStderr();
    // 3 + 18 + 3 counts from 5 before midnight.
    EXPECT_EQ(MemL(kBiosDataSegment, kTimerCount), skip_a_call ? 18u : 19u);
    EXPECT_EQ(checker.Broken(), skip_a_call);
    if (skip_a_call) {
      EXPECT_NE(err.find("0040:006Ch holds"), std::string::npos) << err;
    }
  }
}

}  // namespace

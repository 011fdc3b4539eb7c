#include <benchmark/benchmark.h>

#include <cstring>

#include "game/game_loop.h"
#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"
#include "services/keyboard.h"
#include "tests/support/program_state.h"

namespace {

uint8_t* VideoMemory() { return MemPtr(FarPointer{kVideoSegment, 0}); }

void SetUpPlay() {
  MachineBoot(MachineConfig{});
  ResetProgram();
  SetUpEndOfAttractMode();
  StartGame();
  // The widest score line of the game: five digits, seven characters, five digits.
  GameState.Score = 12345;
  GameState.BestScore = 54321;
  GameState.Message = TextString::From("BRAVO !");
}

// What a frame costs at least: the two 64,000-byte copies, into the back buffer
// and onto the screen.
void BM_TwoBareCopies(benchmark::State& state) {
  SetUpPlay();
  for (auto _ : state) {
    std::memcpy(BackBuffer->Pixels, BackgroundBuffer->Pixels, kMode13hFrameBytes);
    benchmark::ClobberMemory();
    std::memcpy(VideoMemory(), BackBuffer->Pixels, kMode13hFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kMode13hFrameBytes);
}
BENCHMARK(BM_TwoBareCopies);

// One frame of play as the game loop composes and presents it, without the
// wait for the retrace: PresentFrame's copy into video memory.
void BM_ComposedFrame(benchmark::State& state) {
  SetUpPlay();
  for (auto _ : state) {
    RestoreBackground();
    DrawBall();
    DrawPaddle();
    DrawHud();
    Move(BackBuffer->Pixels, VideoMemory(), kMode13hFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kMode13hFrameBytes);
}
BENCHMARK(BM_ComposedFrame);

// The tick in play with Right held: paddle, ball, bounces, returns and misses
// come round as the state runs on from one iteration to the next.
void BM_GameTick(benchmark::State& state) {
  SetUpPlay();
  KeyTable[kScanRight] = 1;
  for (auto _ : state) {
    GameTick();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GameTick);

}  // namespace

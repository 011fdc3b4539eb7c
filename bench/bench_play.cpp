#include <benchmark/benchmark.h>

#include <cstring>

#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/firmware.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "platform/vga.h"
#include "services/keyboard.h"

namespace {

FrameBuffer g_background;
FrameBuffer g_back;

uint8_t* VideoMemory() { return MemPtr(FarPointer{kVideoSegment, 0}); }

void SetUpPlay() {
  MachineBoot(MachineConfig{});
  BiosSetVideoMode(kGraphicsMode);
  for (int i = 0; i < kMode13hFrameBytes; ++i) g_background.Pixels[i] = static_cast<uint8_t>(i * 7);
  BackgroundBuffer = &g_background;
  BackBuffer = &g_back;
  Font8x8 = MemPtr(BiosFont8x8());
  GameState = GameStateRecord{};
  GameState.PaddleX = 130;
  GameState.BallX = 150;
  GameState.BallY = 100;
  GameState.BallDX = 1;
  GameState.BallDY = 1;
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
    std::memcpy(g_back.Pixels, g_background.Pixels, kMode13hFrameBytes);
    benchmark::ClobberMemory();
    std::memcpy(VideoMemory(), g_back.Pixels, kMode13hFrameBytes);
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

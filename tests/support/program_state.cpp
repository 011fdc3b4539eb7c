/*
 * Puts the program's globals into known states, each function going further than the last.
 * ResetProgram zeroes variables and drops pointers but leaves the two static frames as they are;
 * SetUpScreens refills those frames and points the program at them, and SetUpEndOfAttractMode
 * calls it before adding services and play state. Neither set-up function resets first, so a
 * caller that needs a fresh start calls ResetProgram beforehand.
 */
#include "tests/support/program_state.h"

#include <algorithm>
#include <iterator>

#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/firmware/firmware.h"
#include "platform/memory.h"
#include "platform/chips/vga.h"
#include "services/keyboard.h"
#include "services/timer.h"

namespace {

FrameBuffer g_background;
FrameBuffer g_back;

}  // namespace

void ResetProgram() {
  GameState = GameStateRecord{};
  BackgroundBuffer = nullptr;
  BackBuffer = nullptr;
  Font8x8 = nullptr;
  PictureTarget = nullptr;
  std::fill(std::begin(ColourMap), std::end(ColourMap), uint8_t{0});
  std::fill(std::begin(PictureColours), std::end(PictureColours), PictureColour{});
  PictureColourCount = 0;
  std::fill(std::begin(WorkingPalette), std::end(WorkingPalette), PaletteEntry{});
  std::fill(std::begin(KeyTable), std::end(KeyTable), uint8_t{0});
  SavedKeyboardVector = nullptr;
  SavedExitChain = nullptr;
  TickCallback = nullptr;
  SavedTimerVector = nullptr;
  TickPhase = 0;
  CallbackBusy = 0;
}

void SetUpScreens() {
  BiosSetVideoMode(kGraphicsMode);
  // The product is taken before the remainder: i = 34 gives 16 + 238 = 254, i = 35 wraps to 16 + 5
  // = 21.
  for (int i = 0; i < kMode13hFrameBytes; ++i) g_background.Pixels[i] = static_cast<uint8_t>(16 + i * 7 % 240);
  g_back = g_background;
  BackgroundBuffer = &g_background;
  BackBuffer = &g_back;
  Font8x8 = MemPtr(BiosFont8x8());
}

void SetUpEndOfAttractMode() {
  SetUpScreens();
  TimerInit();
  WaitForKeyRelease();
  GameState.PaddleX = 10;
  GameState.BallX = 33;
  GameState.BallY = 44;
  GameState.BallDX = -1;
  GameState.BallDY = 1;
  GameState.FrameReady = 1;
  GameState.DemoMode = 1;
  GameState.Score = 5;
  GameState.BestScore = 7;
  GameState.Message = TextString::From("BRAVO !");
  GameState.SoundCue = SoundCue::PaddleHit;
}

#include "game/startup.h"

#include "game/game_loop.h"
#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/cpu.h"
#include "platform/firmware/firmware.h"
#include "platform/memory.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"
#include "services/keyboard.h"
#include "services/timer.h"

namespace {

constexpr int16_t kStartPaddleX = 10;
constexpr int16_t kStartBallX = 10;
constexpr int16_t kStartBallY = 10;
constexpr uint8_t kBorderColour = 15;
constexpr uint8_t kShadowColour = 0;
constexpr int16_t kScrollStart = 150;
constexpr int16_t kScrollPause = 80;
constexpr int16_t kScrollEnd = 0;
constexpr int16_t kScrollStep = 2;

// The head of the exit chain as the display's exit procedure found it.
ExitProcedure SavedDisplayExit;

// Any end after the switch to graphics (a host's end, a run-time error) leaves
// the display in text mode; the routes that set 03h themselves are left alone.
void RestoreTextMode() {
  ExitChain = SavedDisplayExit;
  if (MemB(kBiosDataSegment, kCurrentVideoMode) != kTextMode) BiosSetVideoMode(kTextMode);
}

void PresentAttractFrame() {
  RestoreBackground();
  DrawBall();
  DrawCredits(GameState.ScrollOffset);
  PresentFrame();
}

// One pass of a phase. The attract mode never clears FrameReady, so every pass
// presents; should it ever find the flag clear, only an interrupt can set it.
void AttractPass(int16_t step) {
  if (GameState.FrameReady) {
    GameState.ScrollOffset = static_cast<int16_t>(GameState.ScrollOffset - step);
    PresentAttractFrame();
  } else {
    WaitForInterrupt();
  }
}

}  // namespace

// "\x82" is e acute and "\x8A" e grave in code page 437; the literals are split
// where a hex escape would otherwise swallow the letter after it.
const CreditLine CreditsTable[kCreditLines] = {
    {50, 0, 2, "Paddle13 2026, P13 team"},
    {40, 10, 2, "<p13team@p13.example.org>"},
    {20, 20, 3, "Id\x82" "e : un tr\x8A" "s vieux jeu de bar"},
    {45, 30, 4, "Illustration par Luciole"},
    {55, 40, 4, "<lucioles@example.org>"},
};

void ProgramMain() {
  TimerInit();
  WaitForKeyRelease();
  StartUp();
  RunAttractMode();
  StartGame();
  RunGameLoop();
  ShutDown();
}

void StartUp() {
  BackgroundBuffer = static_cast<FrameBuffer*>(GetMem(sizeof(FrameBuffer)));
  BackBuffer = static_cast<FrameBuffer*>(GetMem(sizeof(FrameBuffer)));

  GameState.PaddleX = kStartPaddleX;
  GameState.BallX = kStartBallX;
  GameState.BallY = kStartBallY;
  GameState.BallDX = 1;
  GameState.BallDY = 1;

  // The firmware hands out its font only while the text mode is set.
  Font8x8 = MemPtr(BiosFont8x8());
  BiosSetVideoMode(kGraphicsMode);
  SavedDisplayExit = ExitChain;
  ExitChain = RestoreTextMode;

  BuildPalette();
  PictureTarget = BackgroundBuffer->Pixels;
  if (!LoadPictureFromSelf() && !LoadPictureFile(TextString::From(kPictureFileName))) {
    // Nothing has been drawn since the mode set cleared the screen: index 0.
    Move(MemPtr(FarPointer{kVideoSegment, 0}), BackgroundBuffer->Pixels, kMode13hFrameBytes);
  }
  UploadPalette();
  SetBorderColour(kBorderColour);

  TickCallback = GameTick;
  TimerStart();

  GameState.FrameReady = 1;
  GameState.DemoMode = 1;
  GameState.ScrollOffset = kScrollStart;
}

void RunAttractMode() {
  do {
    AttractPass(kScrollStep);
  } while (GameState.ScrollOffset > kScrollPause);
  // The key is only seen, never read: it stays in the firmware's buffer.
  do {
    AttractPass(0);
  } while (!BiosKeyAvailable());
  do {
    AttractPass(kScrollStep);
  } while (GameState.ScrollOffset > kScrollEnd);
}

void DrawCredits(int16_t offset) {
  for (const CreditLine& line : CreditsTable) {
    const TextString text = TextFromZString(line.Text);
    const int16_t top = static_cast<int16_t>(offset + line.Y);
    DrawText(static_cast<uint16_t>(line.X + 1), static_cast<uint16_t>(top + 1), kShadowColour, text);
    DrawText(static_cast<uint16_t>(line.X), static_cast<uint16_t>(top), static_cast<uint8_t>(line.Colour), text);
  }
}

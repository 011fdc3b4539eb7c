#include "game/game_loop.h"

#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/cpu.h"
#include "platform/firmware/firmware.h"
#include "platform/runtime/runtime.h"
#include "services/keyboard.h"
#include "services/timer.h"

namespace {

constexpr uint16_t kToneMilliseconds = 10;
// The tone of each SoundCue, in Hz, indexed by its value; 0 is silence.
constexpr uint16_t kCueTone[] = {0, 100, 200, 300};

constexpr TextString kPlayBegins = TextString::From("Vas-y !");

}  // namespace

void StartGame() {
  KeyboardInstall();
  // No tick may see play half begun: a score counted in the attract mode
  // surviving the reset, or a miss with DemoMode still set.
  InterruptsOff off;
  GameState.SoundCue = SoundCue::Wall;
  GameState.Score = 0;
  GameState.BestScore = 0;
  GameState.Message = kPlayBegins;
  GameState.DemoMode = 0;
}

void RunGameLoop() {
  for (;;) {
    const bool frame = GameState.FrameReady != 0;
    if (frame) {
      // Cleared before composing, so a tick during the frame or its tone asks for the next one.
      GameState.FrameReady = 0;
      RestoreBackground();
      DrawBall();
      DrawPaddle();
      DrawHud();
      PresentFrame();
      SoundPendingCue();
    }
    if (KeyTable[kScanEsc] != 0) return;
    // Only an interrupt can set either flag again: sleep until one has run.
    if (!frame) WaitForInterrupt();
  }
}

void SoundPendingCue() {
  SoundCue cue;
  {
    // A cue that the tick sets between the read and the reset would be lost.
    InterruptsOff off;
    cue = GameState.SoundCue;
    GameState.SoundCue = SoundCue::None;
  }
  const auto index = static_cast<uint8_t>(cue);
  if (index >= sizeof kCueTone / sizeof kCueTone[0] || kCueTone[index] == 0) return;
  Sound(kCueTone[index]);
  // The run-time library's wait counts machine time, not timer ticks, so the
  // 100 Hz timer does not shorten it, and the ticks go on meanwhile.
  Delay(kToneMilliseconds);
  NoSound();
}

void ShutDown() {
  KeyboardRemove();
  TimerStop();
  BiosSetVideoMode(kTextMode);
  Halt(0);
}

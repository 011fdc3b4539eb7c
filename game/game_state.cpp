#include "game/game_state.h"

#include "platform/runtime/runtime.h"
#include "services/keyboard.h"

GameStateRecord GameState;

namespace {

constexpr int16_t kPaddleStep = 2;
// The return zone: rows strictly between these, about the paddle's top row.
constexpr int16_t kReturnAbove = kPaddleTop - 4;
constexpr int16_t kReturnBelow = kPaddleTop + 4;
// Random(n) gives 0 .. n - 1: every column that the horizontal bounce keeps.
constexpr uint16_t kBallColumns = kBallMaxX + 1;
constexpr uint16_t kPercent = 100;
constexpr uint16_t kTurnChance = 50;

constexpr TextString kBravo = TextString::From("BRAVO !");
constexpr TextString kOups = TextString::From("OUPS !");

// Only the characters in use are copied, so the tick never moves the whole
// 256-byte string.
void SetMessage(const TextString& text) {
  for (int i = 0; i < text.length; ++i) GameState.Message.chars[i] = text.chars[i];
  GameState.Message.length = text.length;
}

int16_t Add(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }

}  // namespace

void GameTick() {
  GameState.FrameReady = 1;
  // The keyboard handler cannot run during the tick, so one read of each key serves.
  const bool right = KeyTable[kScanRight] != 0;
  const bool left = KeyTable[kScanLeft] != 0;

  if (right && GameState.PaddleX < kPaddleMaxX) GameState.PaddleX = Add(GameState.PaddleX, kPaddleStep);
  if (left && GameState.PaddleX > 0) GameState.PaddleX = Add(GameState.PaddleX, -kPaddleStep);

  GameState.BallX = Add(GameState.BallX, GameState.BallDX);
  if (GameState.BallX < 0 || GameState.BallX > kBallMaxX) {
    GameState.BallDX = static_cast<int16_t>(-GameState.BallDX);
    GameState.BallX = Add(GameState.BallX, GameState.BallDX);
    GameState.SoundCue = SoundCue::Wall;
    GameState.Message.length = 0;
  }

  GameState.BallY = Add(GameState.BallY, GameState.BallDY);
  if (GameState.BallY < 0) {
    GameState.BallDY = static_cast<int16_t>(-GameState.BallDY);
    GameState.BallY = Add(GameState.BallY, GameState.BallDY);
    GameState.SoundCue = SoundCue::Wall;
    GameState.Message.length = 0;
  }

  if (GameState.BallY > kReturnAbove && GameState.BallY < kReturnBelow &&
      GameState.BallX > GameState.PaddleX && GameState.BallX < GameState.PaddleX + kPaddleWidth) {
    GameState.BallDY = -1;
    if (right) GameState.BallDX = 1;
    if (left) GameState.BallDX = -1;
    GameState.SoundCue = SoundCue::PaddleHit;
    GameState.Score = static_cast<uint16_t>(GameState.Score + 1);
    if (GameState.Score > GameState.BestScore) GameState.BestScore = GameState.Score;
    SetMessage(kBravo);
  }

  if (GameState.BallY > kBallMaxY) {
    if (GameState.DemoMode) {
      GameState.BallDY = static_cast<int16_t>(-GameState.BallDY);
      GameState.BallY = Add(GameState.BallY, GameState.BallDY);
    } else {
      // The column is drawn before the turn: the generator's fixed sequence then
      // gives every run the same misses.
      GameState.BallX = static_cast<int16_t>(Random(kBallColumns));
      GameState.BallY = 0;
      if (Random(kPercent) < kTurnChance) GameState.BallDX = static_cast<int16_t>(-GameState.BallDX);
      GameState.BallDY = 1;
      GameState.SoundCue = SoundCue::Miss;
      GameState.Score = 0;
      SetMessage(kOups);
    }
  }
}

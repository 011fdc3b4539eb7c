#pragma once
// The rules of play: the one record the whole game reads and writes, and the
// 100 Hz tick that advances it.
#include <cstdint>

#include "platform/runtime/text_string.h"

// The play field as the tick keeps it, and as the drawing relies on it. The
// paddle's left end stays even, from 0 to kPaddleMaxX, its top row is
// kPaddleTop and it returns the ball over kPaddleWidth columns. The ball
// sprite's top-left corner stays within 0 to kBallMaxX and 0 to kBallMaxY; a
// ball in play that moves below kBallMaxY is missed. The score line's 8 rows
// start at kHudRow, with the score, the message and the best score at their
// columns.
inline constexpr int16_t kPaddleMaxX = 260;
inline constexpr int16_t kPaddleTop = 180;
inline constexpr int16_t kPaddleWidth = 60;
inline constexpr int16_t kBallMaxX = 312;
inline constexpr int16_t kBallMaxY = 192;
inline constexpr int16_t kHudRow = 190;
inline constexpr int16_t kScoreColumn = 4;
inline constexpr int16_t kMessageColumn = 140;
inline constexpr int16_t kBestScoreColumn = 290;

// The tone still to be sounded; a single slot, a later event replaces it.
enum class SoundCue : uint8_t { None = 0, Wall = 1, PaddleHit = 2, Miss = 3 };

struct GameStateRecord {
  int16_t PaddleX;
  int16_t BallX;
  int16_t BallY;
  int16_t BallDX;
  int16_t BallDY;
  uint8_t FrameReady;
  ::SoundCue SoundCue;  // qualified: the member takes the name of its type
  TextString Message;
  uint16_t Score;
  uint16_t BestScore;
  int16_t ScrollOffset;
  uint8_t DemoMode;
};

// The game's state, shared by the tick and the main flow.
extern GameStateRecord GameState;

// Moves paddle and ball by one step; called on every tick through the TickCallback.
void GameTick();

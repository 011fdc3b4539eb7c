#pragma once
// The rules of play: the one record the whole game reads and writes, and the
// 100 Hz tick that advances it.
#include <cstdint>

#include "platform/text_string.h"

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

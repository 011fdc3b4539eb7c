/*
 * Gives the hosts the game's entry point, the name of its picture file and a reading of its state.
 */
#include "host/program/program.h"

#include "game/game_state.h"
#include "game/startup.h"

void ProgramEntry() { ProgramMain(); }

const char* ProgramPictureFileName() { return kPictureFileName; }

GameFacts ReadGameFacts() {
  // The limits are the game's constants; the other facts are read from the global record as it
  // stands at the call.
  const GameStateRecord& s = GameState;
  GameFacts facts;
  facts.attract = s.DemoMode != 0;
  facts.paddle_x = s.PaddleX;
  facts.ball_x = s.BallX;
  facts.ball_y = s.BallY;
  facts.ball_dx = s.BallDX;
  facts.ball_dy = s.BallDY;
  facts.scroll_offset = s.ScrollOffset;
  facts.score = s.Score;
  facts.best_score = s.BestScore;
  facts.message = s.Message.View();
  facts.paddle_max_x = kPaddleMaxX;
  facts.ball_max_x = kBallMaxX;
  facts.ball_max_y = kBallMaxY;
  return facts;
}

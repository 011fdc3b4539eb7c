#pragma once
// The one place a host reads the program's state: the game's numbers as the
// trace, the page and the end of a game show them. The host core knows the
// program only through this; each host's main sets the probe that reads it
// (host/program), and a host without one sees zeros.
#include <cstdint>
#include <string_view>

struct GameFacts {
  bool attract = false;  // the credits' attract mode, before play
  int16_t paddle_x = 0;
  int16_t ball_x = 0;
  int16_t ball_y = 0;
  int16_t ball_dx = 0;
  int16_t ball_dy = 0;
  int16_t scroll_offset = 0;
  uint16_t score = 0;
  uint16_t best_score = 0;
  std::string_view message;  // the program's own text, valid until it runs on
  // The ranges the game keeps its positions in.
  int16_t paddle_max_x = 0;
  int16_t ball_max_x = 0;
  int16_t ball_max_y = 0;
};

using GameProbe = GameFacts (*)();

// Each host's main, before the first run.
void SetGameProbe(GameProbe probe);
// The game as it stands, on the machine's thread or while it stands still.
GameFacts ProbeGame();

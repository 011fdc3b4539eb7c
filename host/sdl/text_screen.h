#pragma once
// The last text screen: when the program ends in text mode with something
// written ("Keep cool !", a run-time error), a window shows it as the 80 x 25
// console in the 8x8 font until a key, a click or a few seconds, so a player
// who started the game from a menu reads it too.
#include <string>
#include <vector>

#include "host/sdl/window.h"

// Shows the rows in the game's window, or in one of its own at the place
// when there is none, until a key, a click, the window closed, an ending
// signal, an error of the display or kTextScreenSeconds; false (said on
// stderr) when no window opens. The game's window is left open.
inline constexpr int kTextScreenSeconds = 5;
bool ShowTextScreen(const std::vector<std::string>& rows, SDL_Window* game_window, const WindowPlace& place);

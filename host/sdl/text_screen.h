#pragma once
// The last text screen: when the program ends in text mode with something
// written ("Keep cool !", a run-time error), a window shows it as the 80 x 25
// console in the 8x8 font until a key, a click or a few seconds, so a player
// who started the game from a menu reads it too.
#include <string>
#include <vector>

#include "host/sdl/window.h"

// Shows the rows at the place until a key, a click, the window closed, an
// ending signal or kTextScreenSeconds; false (said on stderr) when no window opens.
inline constexpr int kTextScreenSeconds = 5;
bool ShowTextScreen(const std::vector<std::string>& rows, const WindowPlace& place);

#pragma once
// The game's icon on its window, for the window manager's title bar, task
// list and switcher: the desktop icon's picture, built into the game so that
// an uninstalled build shows it too.
#include <SDL.h>

void SetGameIcon(SDL_Window* window);

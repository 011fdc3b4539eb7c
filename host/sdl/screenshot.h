#pragma once
// F12: the game's picture as the window shows it, saved as a PNG file in the
// player's pictures folder under the date and time.
#include <string>

#include "host/sdl/window.h"

// Where screenshots go: the XDG pictures folder (xdg-user-dir PICTURES), else
// ~/Pictures, else the current folder.
std::string ScreenshotFolder();
// Saves the window's picture; returns what to tell the player over it:
// where the file went, or why there is none.
std::string SaveScreenshot(const Window& window);

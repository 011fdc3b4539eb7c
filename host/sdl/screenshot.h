#pragma once
// F12: the game's picture as the window shows it, saved as a PNG file in the
// player's pictures folder (screenshot_folder.h) under the date and time.
#include <string>

#include "host/common/words.h"
#include "host/sdl/window.h"

// Saves the window's picture; returns what to tell the player over it, in
// their words: the file's whole path, or why there is none.
std::string SaveScreenshot(const Window& window, const Language& words);

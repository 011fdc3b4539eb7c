#pragma once
// Whether a BMP file is one the game draws as it stands, and if not, why. Kept
// free of any operating system's calls so that every front end that takes a
// picture from the player (the command-line tool, a web page) gives the same
// answer in the same words.
#include <cstdint>
#include <span>
#include <string>

// The largest file the game can draw: the two headers, a colour table of 256
// entries and the 65,535 bytes of pixels that its one block read moves.
inline constexpr uint64_t kLargestDrawablePicture = 54 + 256 * 4 + 65535;

// One line (no newline) saying why the game would not draw this file; empty
// when it would.
std::string PictureProblem(std::span<const uint8_t> file);

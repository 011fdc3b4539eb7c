#pragma once
// Bitmap text with the firmware's 8x8 font, and the score line.
#include <cstdint>

#include "platform/runtime/text_string.h"

// The firmware's 8x8 character table, taken at start-up.
extern const uint8_t* Font8x8;

// Draws text into the BackBuffer, characters 9 pixels apart; clear bits write nothing.
void DrawText(uint16_t x, uint16_t y, uint8_t colour, const TextString& text);
// A score in decimal, at least three digits.
TextString FormatScore(uint16_t score);
// A zero-terminated string as a text string (null gives the empty text).
TextString TextFromZString(const char* z);
// Draws score, message and best score on rows 190-197.
void DrawHud();

#pragma once
// The program's entry, its start-up and the attract mode with the credits.
#include <cstdint>

// One line of the credits, constant data.
struct CreditLine {
  int16_t X;
  int16_t Y;
  uint16_t Colour;
  const char* Text;
};

// The picture that start-up loads from the current folder when the executable carries none.
inline constexpr const char* kPictureFileName = "QUAV.BMP";

inline constexpr int kCreditLines = 5;
// The five lines of the credits block, drawn in order.
extern const CreditLine CreditsTable[kCreditLines];

// The program entry: services' start-up steps, start-up, attract mode, play.
[[noreturn]] void ProgramMain();
// Buffers, positions, font, graphics mode, palette, picture, border, tick.
void StartUp();
// Scroll-in, pause until a key is available, scroll-out.
void RunAttractMode();
// Draws the five credit lines into the BackBuffer with their top at offset.
void DrawCredits(int16_t offset);

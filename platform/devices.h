#pragma once
// The facts of the PC's devices that a host may know without reaching into
// them: the display's modes and sizes, the DAC's layout, the interval timer's
// input clock. Numbers only; the devices themselves keep their state.
#include <cstdint>

// Mode 13h: 320 x 200 pixels of one byte each, a DAC index, row-major from
// A000:0000 (the pixel (x, y) at y * 320 + x); the DAC holds 256 colours of
// three 6-bit components.
inline constexpr int kMode13hWidth = 320;
inline constexpr int kMode13hHeight = 200;
inline constexpr int kMode13hFrameBytes = kMode13hWidth * kMode13hHeight;
inline constexpr int kDacColours = 256;
inline constexpr int kDacBytes = 3 * kDacColours;

// The video modes the firmware sets.
inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kGraphicsMode = 0x13;

// The interval timer counts this many times a second; a divisor of 0 counts
// 65,536.
inline constexpr int64_t kPitInputHz = 1'193'182;
inline constexpr uint16_t kPitLongestDivisor = 0;
constexpr uint32_t PitCounts(uint32_t divisor) { return divisor == kPitLongestDivisor ? 0x10000 : divisor; }

// The firmware's character set: 256 glyphs of 8 rows, a byte a row, the
// leftmost pixel in the top bit.
inline constexpr int kFontGlyphRows = 8;

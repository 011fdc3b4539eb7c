#pragma once
// The video firmware's 8x8 character table: 256 glyphs of code page 437,
// 8 bytes each, top row first, most significant bit the leftmost column.
#include <cstdint>

inline constexpr int kFont8x8Bytes = 256 * 8;

// The glyph bitmaps the firmware ROM carries; copied into the ROM area at boot.
extern const uint8_t kRomFont8x8[kFont8x8Bytes];

#include "graphics/text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/game_state.h"
#include "graphics/frame.h"
#include "platform/cpu.h"
#include "platform/chips/vga.h"

const uint8_t* Font8x8 = nullptr;

namespace {

constexpr int kGlyphBytes = 8;
constexpr int kGlyphWidth = 8;
constexpr int kCharacterPitch = 9;
constexpr int kMinimumDigits = 3;
constexpr int kMaximumDigits = 5;

constexpr uint8_t kScoreColour = 1;
constexpr uint8_t kMessageColour = 2;
constexpr uint8_t kBestScoreColour = 3;

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// A glyph row's bits as a byte mask over its eight pixels: 0xFF where a pixel
// is set, the leftmost pixel (bit 7) at the lowest address. The multiply puts
// a copy of the bits in each byte, nine bits apart, so that byte k's top bit
// is the row's bit 7 - k.
uint64_t GlyphRowMask(uint8_t bits) {
  const uint64_t tops = (bits * 0x8040201008040201u) & 0x8080808080808080u;
  const uint64_t mask = (tops >> 7) * 0xFF;
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(mask);
  return mask;
}

}  // namespace

void DrawText(uint16_t x, uint16_t y, uint8_t colour, const TextString& text) {
  uint8_t* line = BackBuffer->Pixels + y * kMode13hWidth;
  for (int i = 0; i < text.length; ++i) {
    const int left = x + kCharacterPitch * i;
    // Columns past 319 would wrap onto the next row's left edge (a best score of
    // 1000 or more): they are dropped, the rest of the glyph is drawn.
    const int columns = std::min(kGlyphWidth, kMode13hWidth - left);
    if (columns <= 0) return;
    const uint8_t* glyph = Font8x8 + static_cast<uint8_t>(text.chars[i]) * kGlyphBytes;
    for (int r = 0; r < kGlyphBytes; ++r) {
      uint8_t* row = line + r * kMode13hWidth + left;
      const uint8_t bits = glyph[r];
      if (columns == kGlyphWidth) {
        // A whole glyph row, the common case: eight pixels at once through
        // the row's byte mask, instead of a branch per pixel.
        uint64_t pixels;
        std::memcpy(&pixels, row, sizeof pixels);
        const uint64_t mask = GlyphRowMask(bits);
        pixels = (pixels & ~mask) | (colour * kEveryByte & mask);
        std::memcpy(row, &pixels, sizeof pixels);
        continue;
      }
      for (int k = 0; k < columns; ++k) {
        if (bits & (0x80 >> k)) row[k] = colour;
      }
    }
  }
}

TextString FormatScore(uint16_t score) {
  char digits[kMaximumDigits];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + score % 10);
    score = static_cast<uint16_t>(score / 10);
  } while (score != 0);
  TextString text;
  for (int pad = count; pad < kMinimumDigits; ++pad) text.Append('0');
  while (count > 0) text.Append(digits[--count]);
  return text;
}

TextString TextFromZString(const char* z) {
  TextString text;
  if (z == nullptr) return text;
  // Append drops what does not fit; the scan still runs on to the terminator.
  for (; *z != '\0'; ++z) text.Append(*z);
  return text;
}

void DrawHud() {
  uint16_t score;
  uint16_t best_score;
  TextString message;
  {
    // The tick rewrites Message in place: take a whole copy of it, and the two
    // numbers of the same moment, before drawing.
    InterruptsOff off;
    score = GameState.Score;
    best_score = GameState.BestScore;
    message = GameState.Message;
  }
  DrawText(kScoreColumn, kHudRow, kScoreColour, FormatScore(score));
  DrawText(kMessageColumn, kHudRow, kMessageColour, message);
  DrawText(kBestScoreColumn, kHudRow, kBestScoreColour, FormatScore(best_score));
}

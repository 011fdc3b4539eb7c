#include "graphics/text.h"

#include <algorithm>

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

/*
 * Checks the credits first as a table, whose lengths and positions must keep each line within
 * columns 20 to 298, and then as pixels, by drawing the block into a marked buffer and measuring
 * its extent. Both tests use the same column limits, so the table's arithmetic and the drawing
 * have to agree. The drawing test points the global font and back buffer at its own data before it
 * calls DrawCredits.
 */
#include "game/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/chips/vga.h"
#include "tests/support/program_state.h"

namespace {

constexpr int kFirstColumn = 20;
constexpr int kLastColumn = 298;
constexpr int kCharacterPitch = 9;
constexpr int kGlyphWidth = 8;

TEST(Credits, EachLineHasItsLengthItsContentAndFitsColumns20To298) {
  const size_t lengths[kCreditLines] = {23, 25, 31, 24, 22};
  for (int i = 0; i < kCreditLines; ++i) {
    SCOPED_TRACE(i);
    const CreditLine& line = CreditsTable[i];
    const std::string text = line.Text;
    EXPECT_EQ(text.size(), lengths[i]);
    EXPECT_EQ(line.Y, 10 * i);
    // The shadow lies one column right of the last glyph.
    const int right = line.X + kCharacterPitch * (static_cast<int>(text.size()) - 1) + kGlyphWidth;
    EXPECT_GE(line.X, kFirstColumn);
    EXPECT_LE(right, kLastColumn);
  }
  EXPECT_NE(std::string(CreditsTable[0].Text).find("Paddle13"), std::string::npos);
  EXPECT_NE(std::string(CreditsTable[2].Text).find('\x82'), std::string::npos);
  EXPECT_NE(std::string(CreditsTable[2].Text).find('\x8A'), std::string::npos);
  for (int i : {1, 4}) {
    const std::string address = CreditsTable[i].Text;
    EXPECT_EQ(address.front(), '<');
    EXPECT_EQ(address.back(), '>');
    EXPECT_TRUE(address.find("example.org>") != std::string::npos ||
                address.find("example.net>") != std::string::npos)
        << address;
  }
}

TEST(Credits, DrawnBlockSpansRowsOffsetToOffsetPlus48WithShadowsBelowRight) {
  ResetProgram();
  // A font of solid glyphs shows exactly where every character lands.
  static uint8_t solid[256 * 8];
  std::memset(solid, 0xFF, sizeof solid);
  static FrameBuffer back;
  // Marks every pixel as untouched, with a value that differs from the text colour 3 and from the
  // black shadow.
  std::memset(back.Pixels, 0xEE, sizeof back.Pixels);
  Font8x8 = solid;
  BackBuffer = &back;
  const int16_t offset = 148;
  DrawCredits(offset);

  int top = kMode13hHeight, bottom = -1, left = kMode13hWidth, right = -1;
  for (int y = 0; y < kMode13hHeight; ++y) {
    for (int x = 0; x < kMode13hWidth; ++x) {
      if (back.Pixels[y * kMode13hWidth + x] == 0xEE) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_EQ(top, offset);
  // The last line starts at offset + 40, its glyphs end 7 rows lower and the shadow one row below
  // that.
  EXPECT_EQ(bottom, offset + 48);
  EXPECT_EQ(left, kFirstColumn);
  EXPECT_EQ(right, kLastColumn);
  // Line 2 at (20, offset + 20): text in colour 3 over a black shadow that
  // shows along the glyphs' lower and right edges only.
  const auto at = [&](int x, int y) { return back.Pixels[y * kMode13hWidth + x]; };
  EXPECT_EQ(at(20, offset + 20), 3);
  EXPECT_EQ(at(27, offset + 27), 3);
  EXPECT_EQ(at(28, offset + 28), 0);
  EXPECT_EQ(at(21, offset + 28), 0);
  // The shadow of the first glyph covers columns 21 to 28, so column 20 stays untouched below the
  // glyph.
  EXPECT_EQ(at(20, offset + 28), 0xEE);
}

}  // namespace

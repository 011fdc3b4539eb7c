/*
 * Checks text drawing against pictures written out as strings, and the conversion of scores and C
 * strings into text. The fixture boots the machine, sets up the screens and installs a font with
 * known bits, so each expected pixel can be worked out by hand. A drawing test writes to the back
 * buffer and then compares the whole frame with the background plus its picture, which also
 * catches stray pixels far from the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "platform/host.h"
#include "platform/chips/vga.h"

#include "tests/graphics/expect_frame.h"
#include "tests/support/program_state.h"

namespace {

// A font of a few glyphs whose every row is known.
uint8_t g_font[256 * 8];
constexpr uint8_t kGlyphA[8] = {0xFF, 0x00, 0x80, 0x01, 0x81, 0x3C, 0x00, 0xFF};
constexpr uint8_t kGlyphHigh[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};  // code 82h, above 127

class TextTest : public ::testing::Test {
 protected:
  // Glyphs not filled in here stay blank, the space among them. A test may rewrite g_font later
  // without setting Font8x8 again, since the pointer leads to the same array.
  void SetUp() override {
    MachineBoot(MachineConfig{});
    ResetProgram();
    SetUpScreens();
    std::memset(g_font, 0, sizeof g_font);
    std::memcpy(g_font + 'A' * 8, kGlyphA, 8);
    std::memset(g_font + 'B' * 8, 0xFF, 8);
    std::memcpy(g_font + 0x82 * 8, kGlyphHigh, 8);
    Font8x8 = g_font;
  }

  // The whole frame must be the background except for the picture at (x, y):
  // '.' keeps the background, a hex digit is that colour.
  static void ExpectPicture(int x, int y, const std::vector<std::string>& rows, const std::string& what) {
    FrameBuffer expected = *BackgroundBuffer;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t k = 0; k < rows[r].size(); ++k) {
        char c = rows[r][k];
        if (c == '.') continue;
        // Colours above 9 are written 'a' to 'f', so 'a' gives 10 and 'f' gives 15.
        int colour = c <= '9' ? c - '0' : c - 'a' + 10;
        expected.Pixels[(y + static_cast<int>(r)) * kMode13hWidth + x + static_cast<int>(k)] =
            static_cast<uint8_t>(colour);
      }
    }
    ExpectFrameEquals(*BackBuffer, expected, what);
  }
};

// In the clipping case the second B starts at 310 + 9 = 319, so only its first column is visible
// and each row ends in a single 5 after the gap.
TEST_F(TextTest, GlyphsAreDrawnBitForBitNinePixelsApart) {
  struct Case {
    const char* what;
    uint16_t x, y;
    const char* text;
    std::vector<std::string> picture;
  } cases[] = {
      {"a space draws nothing and still moves on 9 columns", 20, 30, "A A",
       {"55555555..........55555555",
        "..........................",
        "5.................5.......",
        ".......5.................5",
        "5......5..........5......5",
        "..5555..............5555..",
        "..........................",
        "55555555..........55555555"}},
      {"a code above 127 takes its own glyph", 0, 0, "\x82",
       {"5.......", "........", "........", "........", "........", "........", "........", ".......5"}},
      {"columns past 319 are dropped, not wrapped onto the next row", 310, 50, "BB",
       {"55555555.5", "55555555.5", "55555555.5", "55555555.5",
        "55555555.5", "55555555.5", "55555555.5", "55555555.5"}},
      {"an empty text draws nothing", 100, 100, "", {}},
  };
  for (const Case& c : cases) {
    *BackBuffer = *BackgroundBuffer;
    DrawText(c.x, c.y, 5, TextString::From(c.text));
    ExpectPicture(c.x, c.y, c.picture, c.what);
  }
}

TEST_F(TextTest, LaterTextChangesOnlyItsOwnSetPixels) {
  // The credits' shadow: drawn one pixel right and down first, it stays visible
  // along the lower right edges of the strokes.
  DrawText(21, 31, 0, TextString::From("A"));
  // The text has to come second to cover the shadow where they meet. In the fourth row it adds
  // column 7 from its own 0x01, while column 1 still shows the shadow's 0x80 from one row higher.
  DrawText(20, 30, 5, TextString::From("A"));
  ExpectPicture(20, 30,
                {"55555555.",
                 ".00000000",
                 "5........",
                 ".0.....5.",
                 "5......50",
                 ".05555..0",
                 "...0000..",
                 "55555555.",
                 ".00000000"},
                "shadow then text");
}

// Shorter scores are filled with zeros on the left, longer ones keep all their digits, up to
// 65535, the largest value of the type.
TEST_F(TextTest, FormatScoreGivesAtLeastThreeDigits) {
  struct Case {
    uint16_t score;
    const char* text;
  } cases[] = {{0, "000"}, {7, "007"}, {42, "042"}, {999, "999"}, {1000, "1000"}, {65535, "65535"}};
  for (const Case& c : cases) EXPECT_EQ(FormatScore(c.score).View(), c.text) << c.score;
}

TEST_F(TextTest, TextFromZStringStopsAtTheZeroAndKeeps255Characters) {
  EXPECT_EQ(TextFromZString(nullptr).length, 0);
  EXPECT_EQ(TextFromZString("").length, 0);
  // The literal is split after \x82 because the hex escape would otherwise take the 'e' as a
  // further digit. The characters after \0 must not appear in the result.
  EXPECT_EQ(TextFromZString("Id\x82" "e\0tail").View(), "Id\x82" "e");
  const std::string long_text(300, 'x');
  // The 'b' is character 255, the last one kept, and the 'c' is the first one dropped. The input
  // has 556 characters, so a length that merely wrapped in a byte would come out as 44.
  const TextString text = TextFromZString((std::string(254, 'a') + "bc" + long_text).c_str());
  EXPECT_EQ(text.length, 255);
  EXPECT_EQ(text.View(), std::string(254, 'a') + "b");
}

TEST_F(TextTest, ScoreLineFieldsTheirColumnsAndColours) {
  // Every glyph but the space marks only its top-left and bottom-right pixels,
  // so each character shows where it starts.
  for (int c = 0; c < 256; ++c) {
    std::memset(g_font + c * 8, 0, 8);
    if (c == ' ') continue;
    g_font[c * 8] = 0x80;
    g_font[c * 8 + 7] = 0x01;
  }
  // Adds the two marks of one character whose left column is given in screen coordinates. The rows
  // begin at screen column 4, hence the - 4. They are widened to 330 first and cut to the screen's
  // width only after all fields are marked.
  auto marks = [](int left, char colour, std::vector<std::string>& rows) {
    for (auto& row : rows) row.resize(330, '.');
    rows[0][left - 4] = colour;
    if (left + 7 < kMode13hWidth) rows[7][left + 7 - 4] = colour;
  };
  // Characters stand 9 columns apart, and a space has no entry: in "OUPS !" the S is at 167 and
  // the '!' at 185. With best score 12345 the 4 starts at 317 and shows only its top-left mark, as
  // 317 + 7 is past column 319, and the 5 would start at 326, so it is not listed.
  struct Case {
    uint16_t score;
    const char* message;
    uint16_t best;
    std::vector<int> score_at, message_at, best_at;
  } cases[] = {
      {42, "OUPS !", 999, {4, 13, 22}, {140, 149, 158, 167, 185}, {290, 299, 308}},
      {0, "", 1000, {4, 13, 22}, {}, {290, 299, 308, 317}},
      {7, "BRAVO !", 12345, {4, 13, 22}, {140, 149, 158, 167, 176, 194}, {290, 299, 308, 317}},
  };
  for (const Case& c : cases) {
    *BackBuffer = *BackgroundBuffer;
    GameState.Score = c.score;
    GameState.BestScore = c.best;
    GameState.Message = TextString::From(c.message);
    DrawHud();
    std::vector<std::string> rows(8);
    for (int left : c.score_at) marks(left, '1', rows);
    for (int left : c.message_at) marks(left, '2', rows);
    for (int left : c.best_at) marks(left, '3', rows);
    for (auto& row : rows) row.resize(kMode13hWidth - 4);
    ExpectPicture(4, 190, rows, "score " + std::to_string(c.score) + " message '" + c.message + "' best " +
                                    std::to_string(c.best));
  }
}

}  // namespace

// The check every front end runs on a player's picture: which files the game
// draws, and a reason of one line, naming the fault, for each it would not.
#include "picture/picture_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/picture/bmp_fixture.h"

namespace {

using namespace bmp_fixture;

std::vector<Rgb> Colours(int n) {
  std::vector<Rgb> colours;
  for (int i = 0; i < n; ++i) colours.push_back({static_cast<uint8_t>(i), 0, 0});
  return colours;
}

// The largest file the game can draw: 256 colours and 65,535 bytes of pixels.
Bytes Largest() {
  // The file comes to 14 + 40 bytes of headers, 256 x 4 of colour table and 65,535 of pixels,
  // 66,613 in all. The 320 x 200 rows need only 64,000 of those pixel bytes; the other 1,535 trail
  // behind them.
  Bytes b = MakeBmp(320, 200, 8, Colours(256), Bytes(65535, 1));
  EXPECT_EQ(b.size(), kLargestDrawablePicture);
  return b;
}

TEST(PictureCheckTest, ReasonNamesTheFaultInOneLine) {
  // Takes the file by value, so each case damages its own copy and good stays intact for the next.
  auto patched = [](Bytes b, size_t at, uint32_t value) {
    Put32(b, at, value);
    return b;
  };
  // Each row of three pixels is padded to four bytes. The highest index used is 4, the last that a
  // table of five colours holds.
  const Bytes good = MakeBmp(3, 2, 8, Colours(5), {0, 1, 2, 0, 4, 3, 2, 0});
  struct Case {
    const char* what;
    Bytes file;
    const char* reason_names;  // empty: drawn
  };
  const Case cases[] = {
      {"8 bits", good, ""},
      {"4 bits", MakeBmp(3, 1, 4, Colours(16), {0x12, 0xF0, 0, 0}), ""},
      {"largest drawable", Largest(), ""},
      {"one byte beyond the largest",
       [] {
         // The size field is brought up to date with the added byte, which leaves the excess
         // length as the only fault to report.
         Bytes b = Largest();
         b.push_back(0);
         Put32(b, kFileSize, static_cast<uint32_t>(b.size()));
         return b;
       }(),
       "65535"},
      {"empty", {}, "too short"},
      {"not a BMP", Bytes(100, 'x'), "not a BMP"},
      {"size field", patched(good, kFileSize, 999), "999"},
      {"other information header", patched(good, kInfoSize, 108), "108"},
      {"24 bits", MakeBmp(4, 2, 24, {}, Bytes(24, 9)), "24 bits"},
      {"compressed", patched(good, kCompression, 1), "add -compress none"},
      {"too wide", MakeBmp(321, 1, 8, Colours(1), Bytes(324, 0)), "321 x 1"},
      {"top row first", patched(good, kHeight, static_cast<uint32_t>(-2)), "bottom row first"},
      {"no colour table", MakeBmp(1, 1, 8, {}, Bytes(4, 0)), "colour table of 0"},
      {"rows beyond the file", MakeBmp(3, 2, 8, Colours(5), Bytes(4, 0)), "need 8 bytes"},
      {"colour beyond the table", MakeBmp(2, 1, 8, Colours(3), {1, 3, 0, 0}), "pixel (1, 0) has colour 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = PictureProblem(c.file);
    // A drawable picture must give an empty reason; searching for an empty string would succeed in
    // any text and prove nothing.
    if (*c.reason_names == '\0') {
      EXPECT_EQ(reason, "");
      continue;
    }
    EXPECT_NE(reason.find(c.reason_names), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
  }
}

}  // namespace

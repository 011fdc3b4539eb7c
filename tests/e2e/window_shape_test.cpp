// --aspect 4:3: recordings at the window's shape, built of whole pixels.
#include <gtest/gtest.h>

#include "tests/e2e/tool.h"
#include "tests/host/png_reader.h"

namespace {

constexpr uint32_t kRed = 0xAA0000;
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(WindowShape, PngAndGifComeOutAt4By3WithRowsStretchedWhole) {
  const std::string dir = ScratchDir("window_shape");
  WriteText(dir + "/keys", "500 tap Space\n");
  const ToolRun run = RunTool({"--keys", dir + "/keys", "--until", "1500", "--aspect", "4:3", "--png",
                               "1400:" + dir + "/shot.png", "--gif", dir + "/run.gif"},
                              dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RgbPicture shot;
  ASSERT_TRUE(ReadPngRgb(dir + "/shot.png", shot));
  EXPECT_EQ(shot.width, 656);
  EXPECT_EQ(shot.height, 492);
  EXPECT_EQ(shot.width * 3, shot.height * 4);
  // The border, 8 columns and 6 rows each side.
  EXPECT_EQ(shot.At(0, 0), kWhite);
  EXPECT_EQ(shot.At(7, 245), kWhite);
  EXPECT_EQ(shot.At(655, 491), kWhite);
  EXPECT_EQ(shot.At(300, 5), kWhite);
  EXPECT_NE(shot.At(300, 6), kWhite);
  // The paddle's red rows (picture rows 180-182, from column 10) cover
  // output rows 6 + 2.4 x 180 = 438 up to 6 + 2.4 x 183 = 445.2: three, two
  // and three rows, each column twice.
  const int x = 2 * (4 + 10 + 30);
  EXPECT_NE(shot.At(x, 437), kRed);
  for (int y = 438; y < 446; ++y) EXPECT_EQ(shot.At(x, y), kRed) << "row " << y;
  EXPECT_NE(shot.At(x, 446), kRed);
  EXPECT_EQ(shot.At(x + 1, 440), kRed);

  const std::string gif = ReadText(dir + "/run.gif");
  ASSERT_GT(gif.size(), 10u);
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
  EXPECT_EQ(uint8_t(gif[6]) | uint8_t(gif[7]) << 8, 656);
  EXPECT_EQ(uint8_t(gif[8]) | uint8_t(gif[9]) << 8, 492);
}

TEST(WindowShape, OnlyFourByThreeIsAShape) {
  const std::string dir = ScratchDir("window_shape_bad");
  const ToolRun run = RunTool({"--aspect", "16:9", "--until", "10"}, dir);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("16:9"), std::string::npos) << run.err;
}

}  // namespace

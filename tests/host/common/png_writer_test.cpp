#include "formats/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/png_reader.h"

namespace {

uint32_t Scramble(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  return v;
}

// A picture of flat 4 x 4 blocks, like the page's icons: in many colours, or
// in `colours` colours, distinct in red alone up to 256, strewn over the
// blocks in turn.
std::vector<uint8_t> Blocks(int side, int colours) {
  std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const size_t i = (static_cast<size_t>(y) * side + x) * 3;
      if (colours == 0) {
        rgb[i] = static_cast<uint8_t>((x / 4) * 37 + (y / 4) * 11);
        rgb[i + 1] = static_cast<uint8_t>((x / 4) * (y / 4));
        rgb[i + 2] = static_cast<uint8_t>(0xC0 - (y / 4) * 5);
        continue;
      }
      const uint32_t k = static_cast<uint32_t>(((x / 4) * (side / 4) + y / 4) % colours);
      rgb[i] = static_cast<uint8_t>(k * 9);
      rgb[i + 1] = static_cast<uint8_t>(Scramble(k) + (k >> 8));
      rgb[i + 2] = static_cast<uint8_t>(Scramble(k) >> 8);
    }
  }
  return rgb;
}

// The colour type in the PNG header, byte 25: 2 for RGB, 3 for a palette.
int ColourType(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(25);
  return in.get();
}

class PngWriterCoding : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PngWriterCoding, EveryCodingReadsBackAsTheSamePixelsAndTheSmallestIsNoLarger) {
  constexpr int kSide = 192;
  const auto [colours, smallest_type] = GetParam();
  const std::vector<uint8_t> rgb = Blocks(kSide, colours);
  const std::string dir = ::testing::TempDir();
  const std::string adaptive = dir + "/png_writer_adaptive_" + std::to_string(colours) + ".png";
  const std::string smallest = dir + "/png_writer_smallest_" + std::to_string(colours) + ".png";
  ASSERT_TRUE(WritePngRgb(adaptive, kSide, kSide, rgb, PngRows::kAdaptive));
  ASSERT_TRUE(WritePngRgb(smallest, kSide, kSide, rgb, PngRows::kSmallest));
  for (const std::string& path : {adaptive, smallest}) {
    RgbPicture picture;
    ASSERT_TRUE(ReadPngRgb(path, picture)) << path;
    EXPECT_EQ(picture.width, kSide);
    EXPECT_EQ(picture.height, kSide);
    EXPECT_EQ(picture.rgb, rgb) << path;
  }
  EXPECT_LE(std::filesystem::file_size(smallest), std::filesystem::file_size(adaptive));
  EXPECT_EQ(ColourType(adaptive), 2);
  EXPECT_EQ(ColourType(smallest), smallest_type);
  EXPECT_FALSE(WritePngRgb(smallest, kSide, kSide + 1, rgb, PngRows::kSmallest));
  std::filesystem::remove(adaptive);
  std::filesystem::remove(smallest);
}

// Many colours stay RGB; 2, 16 and 256 colours take a palette of 1, 4 and 8
// bits a pixel, and 257 are one too many for it.
INSTANTIATE_TEST_SUITE_P(Colours, PngWriterCoding,
                         ::testing::Values(std::pair{0, 2}, std::pair{2, 3}, std::pair{16, 3}, std::pair{256, 3},
                                           std::pair{257, 2}));

}  // namespace

/*
 * Writes one generated picture with both row codings, reads each file back, and compares the
 * pixels with the source and the two file sizes with each other.
 */
#include "formats/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/png_reader.h"

namespace {

// A picture of flat 4 x 4 blocks in many colours, like the page's icons.
std::vector<uint8_t> Blocks(int side) {
  std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const size_t i = (static_cast<size_t>(y) * side + x) * 3;
      // The cast keeps the low eight bits: in the last block of a side of 96 both quotients are
      // 23, so the sum 1104 is stored as 80.
      rgb[i] = static_cast<uint8_t>((x / 4) * 37 + (y / 4) * 11);
      rgb[i + 1] = static_cast<uint8_t>((x / 4) * (y / 4));
      rgb[i + 2] = static_cast<uint8_t>(0xC0 - (y / 4) * 5);
    }
  }
  return rgb;
}

TEST(PngWriter, EveryCodingReadsBackAsTheSamePixelsAndTheSmallestIsNoLarger) {
  constexpr int kSide = 96;
  const std::vector<uint8_t> rgb = Blocks(kSide);
  const std::string dir = ::testing::TempDir();
  const std::string adaptive = dir + "/png_writer_adaptive.png";
  const std::string smallest = dir + "/png_writer_smallest.png";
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
  // A height of 97 needs 27,936 bytes and rgb holds 27,648, so the writer must refuse. The call
  // reuses the path of a good file, so it comes after the sizes are compared.
  EXPECT_FALSE(WritePngRgb(smallest, kSide, kSide + 1, rgb, PngRows::kSmallest));
  std::filesystem::remove(adaptive);
  std::filesystem::remove(smallest);
}

}  // namespace

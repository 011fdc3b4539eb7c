#pragma once
// Tests read the PNG files the hosts write back as 8-bit RGB.
#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // The colour at (x, y) as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

// Reads a PNG as RGB; false when the file is missing or not a PNG.
bool ReadPngRgb(const std::string& path, RgbPicture& picture);

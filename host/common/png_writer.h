#pragma once
// PNG files of 8-bit RGB images through libpng.
#include <cstdint>
#include <span>
#include <string>

// Writes width x height pixels of red, green, blue (row-major) to path; false
// when the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, std::span<const uint8_t> rgb);

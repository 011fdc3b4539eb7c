#pragma once
// PNG files of 8-bit RGB images through libpng.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Takes the encoded bytes as they come.
using PngSink = void (*)(void* context, const uint8_t* bytes, size_t count);

// How the rows are coded: as libpng chooses, or at zlib's strongest level
// with whichever of libpng's filters and the left-neighbour filter gives the
// smaller file, also as palette indices when the image has at most 256
// colours (the icons, painted in flat blocks of few colours), and packed
// again by libdeflate where the build has it.
enum class PngRows { kAdaptive, kSmallest };

// Encodes width x height pixels of red, green, blue (row-major) into sink;
// false when the image is malformed or libpng fails.
bool EncodePngRgb(PngSink sink, void* context, int width, int height, std::span<const uint8_t> rgb,
                  PngRows rows = PngRows::kAdaptive);
// Writes the same to path; false when the file cannot be written.
bool WritePngRgb(const std::string& path, int width, int height, std::span<const uint8_t> rgb,
                 PngRows rows = PngRows::kAdaptive);

/*
 * Judges a BMP file held wholly in memory and words the first reason the loader could not draw it
 * as it stands. The checks run from the header fields through the colour table and row sizes to
 * each pixel, and stop at the first failure. Their order matters: later steps subtract, divide and
 * index with values that earlier ones have bounded. Nothing is kept between calls.
 */
#include "picture/picture_check.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "picture/bmp_layout.h"
#include "platform/chips/vga.h"

namespace {

using Bytes = std::span<const uint8_t>;

constexpr int32_t kMaxWidth = kMode13hWidth;
constexpr int32_t kMaxHeight = kMode13hHeight;
constexpr uint32_t kMaxColours = kDacColours;
// The game reads the pixel data in one block read of at most 65,535 bytes.
constexpr uint64_t kMaxPixelDataBytes = 65535;

// Little-endian, with no bounds check of their own: the header-length test has to come before any
// call.
uint32_t Get16(Bytes b, size_t at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8; }
uint32_t Get32(Bytes b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

std::string PictureProblem(std::span<const uint8_t> b) {
  if (b.size() < kBmpHeaderBytes) return "too short for a BMP header";
  if (b[kBmpSignature] != 'B' || b[kBmpSignature + 1] != 'M') return "not a BMP file";
  const uint32_t file_size = Get32(b, kBmpFileSize);
  const uint32_t pixel_offset = Get32(b, kBmpPixelOffset);
  const uint32_t info_size = Get32(b, kBmpInfoSize);
  const int32_t width = static_cast<int32_t>(Get32(b, kBmpWidth));
  const int32_t height = static_cast<int32_t>(Get32(b, kBmpHeight));
  const uint32_t bits = Get16(b, kBmpBitsPerPixel);
  const uint32_t compression = Get32(b, kBmpCompression);
  const uint32_t colours_used = Get32(b, kBmpColoursUsed);
  // The loader works out its pixel byte count from this field, not from the real file length, so
  // the two must agree.
  if (file_size != b.size()) {
    return "its header gives a size of " + std::to_string(file_size) + " bytes, the file has " +
           std::to_string(b.size());
  }
  if (info_size != kBmpInfoHeaderBytes) {
    return "information header of " + std::to_string(info_size) +
           " bytes; the game reads only the 40-byte one";
  }
  if (bits != 4 && bits != 8) return std::to_string(bits) + " bits a pixel; the game draws 4 or 8";
  if (compression != 0) return "compressed; the game draws only uncompressed pixels (ImageMagick: add -compress none)";
  // The fields are read as signed, so a top-down BMP, which stores a negative height, is refused
  // here too.
  if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the game draws 1 to " + std::to_string(kMaxWidth) + " by 1 to " +
           std::to_string(kMaxHeight) + ", stored bottom row first";
  }
  // The first comparison keeps the unsigned subtraction after it from wrapping round.
  if (pixel_offset < kBmpHeaderBytes || (pixel_offset - kBmpHeaderBytes) % kBmpColourBytes != 0 ||
      pixel_offset > b.size()) {
    return "pixel data offset " + std::to_string(pixel_offset) +
           " does not follow a whole colour table inside the file";
  }
  const uint32_t colours = (pixel_offset - kBmpHeaderBytes) / kBmpColourBytes;
  if (colours < 1 || colours > kMaxColours) {
    return "colour table of " + std::to_string(colours) + " entries; the game takes 1 to " + std::to_string(kMaxColours);
  }
  // Zero is accepted with any table length, since the count comes from the pixel offset: (118 -
  // 54) / 4 gives 16 entries.
  if (colours_used != 0 && colours_used != colours) {
    return "colours-used field says " + std::to_string(colours_used) + ", the table holds " +
           std::to_string(colours);
  }
  // An odd 4-bit width still needs its last half byte: 5 pixels take 3 bytes, padded to a stride
  // of 4.
  const uint64_t row_bytes = bits == 4 ? (uint64_t(width) + 1) / 2 : uint64_t(width);
  const uint64_t stride = (row_bytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
  const uint64_t pixel_bytes = b.size() - pixel_offset;
  if (stride * uint64_t(height) > pixel_bytes) {
    return "pixel rows need " + std::to_string(stride * uint64_t(height)) + " bytes, the file holds " +
           std::to_string(pixel_bytes);
  }
  if (pixel_bytes > kMaxPixelDataBytes) {
    return "pixel data of " + std::to_string(pixel_bytes) + " bytes; the game reads at most 65535";
  }
  // Row k is counted in file order, bottom row first, so the message turns it round: k = 0 of 200
  // rows is reported as y = 199.
  for (int32_t k = 0; k < height; ++k) {
    for (int32_t x = 0; x < width; ++x) {
      // Inside b, whose size fits size_t: the rows fit the pixel data (above).
      const auto at = static_cast<size_t>(pixel_offset + uint64_t(k) * stride + uint64_t(bits == 4 ? x / 2 : x));
      const uint8_t byte = b[at];
      // The high half is the left pixel: 0x3A holds 3, then 10.
      const uint32_t value = bits == 4 ? (x % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
      if (value >= colours) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(height - 1 - k) + ") has colour " +
               std::to_string(value) + ", beyond its " + std::to_string(colours) + "-entry colour table";
      }
    }
  }
  return {};
}

#pragma once
// Handmade BMP and executable files for the picture tests, the tool's tests
// and the benchmark, and a scratch directory to put them in.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/bmp_layout.h"

namespace bmp_fixture {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t red, green, blue;
};

// Header offsets the tests patch.
inline constexpr size_t kFileSize = kBmpFileSize;
inline constexpr size_t kPixelOffset = kBmpPixelOffset;
inline constexpr size_t kInfoSize = kBmpInfoSize;
inline constexpr size_t kWidth = kBmpWidth;
inline constexpr size_t kHeight = kBmpHeight;
inline constexpr size_t kBits = kBmpBitsPerPixel;
inline constexpr size_t kCompression = kBmpCompression;
inline constexpr size_t kHeaderBytes = kBmpHeaderBytes;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// A well-formed BMP: headers, the colour table (written blue, green, red,
// reserved) and the pixel bytes exactly as given.
inline Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<Rgb>& colours,
                     const Bytes& pixels) {
  Bytes b(kHeaderBytes, 0);
  b[kBmpSignature] = 'B';
  b[kBmpSignature + 1] = 'M';
  const uint32_t offset = static_cast<uint32_t>(kHeaderBytes + kBmpColourBytes * colours.size());
  Put32(b, kFileSize, static_cast<uint32_t>(offset + pixels.size()));
  Put32(b, kPixelOffset, offset);
  Put32(b, kInfoSize, kBmpInfoHeaderBytes);
  Put32(b, kWidth, static_cast<uint32_t>(width));
  Put32(b, kHeight, static_cast<uint32_t>(height));
  Put16(b, kBmpPlanes, 1);
  Put16(b, kBits, bits);
  Put32(b, kBmpColoursUsed, static_cast<uint32_t>(colours.size()));
  for (const Rgb& c : colours) b.insert(b.end(), {c.blue, c.green, c.red, 0});
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Rows of pixel values, in file order (bottom row first), packed at 4 bits
// (high nibble first) or one byte a pixel; each row padded to stride with pad.
inline Bytes PackRows(const std::vector<Bytes>& rows, int bits, size_t stride, uint8_t pad) {
  Bytes out;
  for (const Bytes& row : rows) {
    Bytes packed(stride, pad);
    for (size_t x = 0; x < row.size(); ++x) {
      if (bits == 4) {
        uint8_t& byte = packed.at(x / 2);
        byte = x % 2 == 0 ? static_cast<uint8_t>((row[x] << 4) | (byte & 0x0F))
                          : static_cast<uint8_t>((byte & 0xF0) | row[x]);
      } else {
        packed.at(x) = row[x];
      }
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

// The stride of a row: its bytes raised to a multiple of 4.
inline size_t StrideOf(int bits, int width) {
  size_t bytes = bits == 4 ? (static_cast<size_t>(width) + 1) / 2 : static_cast<size_t>(width);
  return (bytes + 3) / 4 * 4;
}

// A 320 x 200, 8-bit picture with a full colour table: 65,078 bytes like the
// one the game carries. Colours and pixels follow a fixed pattern.
inline Bytes MakeFullPicture(uint8_t seed = 0) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; ++i) {
    colours.push_back({static_cast<uint8_t>(i * 7 + seed), static_cast<uint8_t>(255 - i),
                       static_cast<uint8_t>(i * 3 + seed * 5)});
  }
  Bytes pixels(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      pixels[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x / 4 + y * 3 + seed) % 256);
    }
  }
  return MakeBmp(320, 200, 8, colours, pixels);
}

// A DOS executable whose MZ header declares an image of pages and last-page
// bytes; the image is zeros after the header, then tail follows it.
inline Bytes MakeMzFile(uint16_t pages, uint16_t last_page_bytes, size_t image_bytes,
                        const Bytes& tail) {
  Bytes b(image_bytes, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put16(b, 2, last_page_bytes);
  Put16(b, 4, pages);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A fresh directory under the system's temporary one, removed with its files.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "paddle13-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace bmp_fixture

#pragma once
// The BMP file as the game reads and its tools write it: a 14-byte file
// header, the 40-byte information header, the colour table (blue, green, red
// and a reserved byte an entry), then the pixel rows, bottom row first, each
// padded to 4 bytes. Offsets from the start of the file; fields little-endian,
// 32 bits but for the 16-bit signature, planes and bits per pixel.
#include <cstdint>

inline constexpr uint32_t kBmpFileHeaderBytes = 14;
inline constexpr uint32_t kBmpInfoHeaderBytes = 40;
inline constexpr uint32_t kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
inline constexpr uint32_t kBmpColourBytes = 4;
inline constexpr uint32_t kBmpRowAlignment = 4;

inline constexpr uint32_t kBmpSignature = 0x00;  // 'B', 'M'
inline constexpr uint32_t kBmpFileSize = 0x02;
inline constexpr uint32_t kBmpPixelOffset = 0x0A;
inline constexpr uint32_t kBmpInfoSize = 0x0E;
inline constexpr uint32_t kBmpWidth = 0x12;
inline constexpr uint32_t kBmpHeight = 0x16;  // positive: rows stored bottom row first
inline constexpr uint32_t kBmpPlanes = 0x1A;
inline constexpr uint32_t kBmpBitsPerPixel = 0x1C;
inline constexpr uint32_t kBmpCompression = 0x1E;
inline constexpr uint32_t kBmpImageSize = 0x22;
inline constexpr uint32_t kBmpXPixelsPerMetre = 0x26;
inline constexpr uint32_t kBmpYPixelsPerMetre = 0x2A;
inline constexpr uint32_t kBmpColoursUsed = 0x2E;

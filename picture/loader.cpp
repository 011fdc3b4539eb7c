#include "picture/loader.h"

#include <algorithm>
#include <cstdint>

#include "picture/bmp_layout.h"
#include "picture/executable_image.h"
#include "picture/palette.h"
#include "platform/memory.h"
#include "platform/chips/vga.h"

// Null stands for the screen: video memory belongs to the machine, which
// exists only once it has been booted.
uint8_t* PictureTarget = nullptr;
uint8_t ColourMap[256];
PictureColour PictureColours[256];
uint16_t PictureColourCount;

namespace {

constexpr int kPictureColourLimit = 256;
constexpr int kLowColours = 16;
// BlockRead moves at most 65,535 bytes, so the pixels come in one read.
constexpr int64_t kPixelDataLimit = 65535;
constexpr int32_t kFarthestOffset = INT32_MAX;
// Above the largest possible distance, 3 x 63^2 = 11907.
constexpr int32_t kNoDistance = 12288;

static_assert(sizeof(PictureColours) == kBmpColourBytes * kPictureColourLimit,
              "the colour table is read straight into PictureColours");

uint8_t BitsPerPixel;
// The pixels of the load that is drawing, and the row and column it is at.
uint8_t* PixelData;
int32_t PixelDataSize;
int64_t RowStart;
int32_t RowColumn;

uint32_t Field32(const uint8_t* header, uint32_t at) {
  return uint32_t{header[at]} | uint32_t{header[at + 1]} << 8 | uint32_t{header[at + 2]} << 16 |
         uint32_t{header[at + 3]} << 24;
}

// The stride: a row's bytes raised to a multiple of the alignment.
int64_t RowStride(int32_t width) {
  int64_t row_bytes = BitsPerPixel == 4 ? (int64_t{width} + 1) / 2 : int64_t{width};
  return (row_bytes + kBmpRowAlignment - 1) / kBmpRowAlignment * kBmpRowAlignment;
}

// A block larger than one BlockRead moves comes in several, one after the other.
bool ReadFromFile(void* source, uint64_t offset, void* buffer, uint32_t count) {
  if (offset > static_cast<uint64_t>(kFarthestOffset) || count > kFarthestOffset - offset) return false;
  File& file = *static_cast<File*>(source);
  Seek(file, static_cast<int32_t>(offset));
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0; done < count;) {
    const uint16_t part = static_cast<uint16_t>(std::min<uint32_t>(count - done, UINT16_MAX));
    BlockRead(file, bytes + done, part);
    done += part;
  }
  return IOResult() == 0;
}

}  // namespace

bool LoadPictureFromSelf() {
  File file;
  AssignOwnExecutable(file);
  Reset(file);
  if (IOResult() != 0) return false;
  uint64_t base = 0;
  const int32_t size = FileSize(file);
  bool result = IOResult() == 0 && ExecutableImageEnd(ReadFromFile, &file, static_cast<uint64_t>(size), &base) &&
                base <= static_cast<uint64_t>(kFarthestOffset) &&
                LoadPicture(file, static_cast<int32_t>(base));
  Close(file);
  IOResult();
  return result;
}

bool LoadPictureFile(const TextString& name) {
  File file;
  Assign(file, name);
  Reset(file);
  if (IOResult() != 0) return false;
  bool result = LoadPicture(file, 0);
  Close(file);
  IOResult();
  return result;
}

bool LoadPicture(File& file, int32_t base) {
  uint8_t header[kBmpHeaderBytes];
  if (base < 0) return false;
  Seek(file, base);
  BlockRead(file, header, kBmpHeaderBytes);
  if (IOResult() != 0) return false;
  if (header[kBmpSignature] != 'B' || header[kBmpSignature + 1] != 'M') return false;

  // Everything that can refuse the picture is settled before anything changes.
  const int64_t pixel_offset = Field32(header, kBmpPixelOffset);
  const int64_t pixel_bytes = int64_t{Field32(header, kBmpFileSize)} - pixel_offset;
  const int64_t pixel_position = int64_t{base} + pixel_offset;
  if (pixel_bytes < 0 || pixel_bytes > kPixelDataLimit || pixel_position > kFarthestOffset) {
    return false;
  }
  const int32_t width = static_cast<int32_t>(Field32(header, kBmpWidth));
  const int32_t height = static_cast<int32_t>(Field32(header, kBmpHeight));
  // An offset below the headers leaves no room for a colour table; one beyond
  // 256 entries holds more than PictureColours can take.
  const int64_t count = std::clamp<int64_t>((pixel_offset - kBmpHeaderBytes) / kBmpColourBytes, 0,
                                            kPictureColourLimit);

  BitsPerPixel = header[kBmpBitsPerPixel];
  PictureColourCount = static_cast<uint16_t>(count);
  uint16_t arrived = 0;
  // Entries the file cuts short keep what they held; the table follows the header.
  if (count != 0) {
    BlockRead(file, PictureColours, static_cast<uint16_t>(count * kBmpColourBytes), &arrived);
  }

  PixelDataSize = static_cast<int32_t>(pixel_bytes);
  PixelData = static_cast<uint8_t*>(GetMem(static_cast<uint32_t>(PixelDataSize)));
  Seek(file, static_cast<int32_t>(pixel_position));
  BlockRead(file, PixelData, static_cast<uint16_t>(PixelDataSize), &arrived);
  // Bytes the file does not supply read as 0, whatever the heap held.
  std::fill(PixelData + arrived, PixelData + PixelDataSize, uint8_t{0});
  // A read cut short is no failure of the load; the caller's Close must still run.
  IOResult();

  if (count != 0) MapPictureColours();

  if (width > 0 && height > 0) {
    const int64_t stride = RowStride(width);
    const int32_t columns = std::min(width, kMode13hWidth);
    // The file's first row is the picture's bottom one; rows that land below
    // the target's last row are clipped.
    for (int32_t y = std::min(height, kMode13hHeight) - 1; y >= 0; --y) {
      RowStart = int64_t{height - 1 - y} * stride;
      RowColumn = 0;
      for (int32_t x = 0; x < columns; ++x) {
        PutPicturePixel(static_cast<int16_t>(x), static_cast<int16_t>(y), NextPixelColour());
      }
    }
  }

  FreeMem(PixelData, static_cast<uint32_t>(PixelDataSize));
  PixelData = nullptr;
  PixelDataSize = 0;
  return true;
}

void MapPictureColours() {
  const int count = std::min<int>(PictureColourCount, kPictureColourLimit);
  for (int i = kLowColours; i < count; ++i) {
    ColourMap[i] = static_cast<uint8_t>(i);
    const PictureColour& c = PictureColours[i];
    WorkingPalette[i] = {static_cast<uint8_t>(c.Red / 4), static_cast<uint8_t>(c.Green / 4),
                         static_cast<uint8_t>(c.Blue / 4)};
  }
  // Runs over the merged palette, so a low colour may land on one of the
  // picture's own; only a strictly nearer entry wins, so ties keep the lowest.
  for (int i = 0; i < kLowColours; ++i) {
    const int32_t r = PictureColours[i].Red / 4;
    const int32_t g = PictureColours[i].Green / 4;
    const int32_t b = PictureColours[i].Blue / 4;
    int32_t best_distance = kNoDistance;
    int best_index = i;
    for (int j = 0; j < kPaletteEntries; ++j) {
      const int32_t dr = WorkingPalette[j].Red - r;
      const int32_t dg = WorkingPalette[j].Green - g;
      const int32_t db = WorkingPalette[j].Blue - b;
      const int32_t d = dr * dr + dg * dg + db * db;
      if (d < best_distance) {
        best_distance = d;
        best_index = j;
      }
    }
    ColourMap[i] = static_cast<uint8_t>(best_index);
  }
}

uint8_t NextPixelColour() {
  // A pixel beyond the pixel data has the value 0, like a byte the file lacks.
  uint8_t value = 0;
  const int32_t x = RowColumn++;
  if (BitsPerPixel == 4) {
    const int64_t at = RowStart + x / 2;
    if (at < PixelDataSize) {
      value = x % 2 == 0 ? static_cast<uint8_t>(PixelData[at] >> 4)
                         : static_cast<uint8_t>(PixelData[at] & 0x0F);
    }
  } else {
    const int64_t at = RowStart + x;
    if (at < PixelDataSize) value = PixelData[at];
  }
  return ColourMap[value];
}

void PutPicturePixel(int16_t x, int16_t y, uint8_t colour) {
  if (x < 0 || x >= kMode13hWidth || y < 0 || y >= kMode13hHeight) return;
  uint8_t* target = PictureTarget ? PictureTarget : MemPtr({kVideoSegment, 0});
  target[y * kMode13hWidth + x] = colour;
}

/*
 * Turns a scan-out into a bordered image of palette indices, and that into a larger window-shaped
 * image or RGB bytes. ScreenIndices lays the picture inside its border, StretchToWindowShape
 * scales the result, and IndicesToRgb looks colours up in a palette such as ScreenPalette makes.
 * The callers own all buffers and must size them, as no function here checks a span's length.
 */
#include "host/common/screen_capture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void CopyScanOut(const ScanOut& scan, ShownScreen& screen) {
  std::memcpy(screen.pixels, scan.pixels, sizeof screen.pixels);
  std::memcpy(screen.dac, scan.dac, sizeof screen.dac);
  screen.border = scan.border;
  screen.display_enabled = scan.display_enabled;
}

void ScreenIndices(const ShownScreen& screen, std::span<uint8_t> indices) {
  ScreenIndices(ScanOut{screen.pixels, screen.dac, screen.border, screen.display_enabled}, indices);
}

void ScreenIndices(const ScanOut& screen, std::span<uint8_t> indices) {
  if (!screen.display_enabled) {
    // A blanked screen shows the border colour everywhere, whatever the pixels hold.
    std::fill(indices.begin(), indices.begin() + kCapturePixels, screen.border);
    return;
  }
  // The border alone is filled: the picture's rows cover the rest.
  const auto top = indices.begin() + kCaptureBorder * kCaptureWidth + kCaptureBorder;
  std::fill(indices.begin(), top, screen.border);
  for (int y = 0; y < kMode13hHeight; ++y) {
    const auto row = top + static_cast<ptrdiff_t>(y) * kCaptureWidth;
    std::memcpy(&*row, screen.pixels + y * kMode13hWidth, kMode13hWidth);
    // One fill covers this row's right border and the next row's left border, so the bottom fill
    // starts past the left border too.
    std::fill(row + kMode13hWidth, row + kMode13hWidth + 2 * kCaptureBorder, screen.border);
  }
  std::fill(top + static_cast<ptrdiff_t>(kMode13hHeight) * kCaptureWidth, indices.begin() + kCapturePixels, screen.border);
}

void StretchToWindowShape(std::span<const uint8_t> indices, std::span<uint8_t> shaped) {
  constexpr int kPictureRows = FourByThreeHeight(2 * kMode13hWidth);  // 200 lines at 2.4 rows each
  constexpr int kTopRows = (kWindowShapeHeight - kPictureRows) / 2;
  for (int oy = 0; oy < kWindowShapeHeight; ++oy) {
    int row = 0;
    if (oy >= kTopRows + kPictureRows) {
      row = kCaptureHeight - 1;
    } else if (oy >= kTopRows) {
      row = kCaptureBorder + (oy - kTopRows) * kMode13hHeight / kPictureRows;
    }
    const uint8_t* in = &indices[static_cast<size_t>(row * kCaptureWidth)];
    uint8_t* out = &shaped[static_cast<size_t>(oy * kWindowShapeWidth)];
    for (int x = 0; x < kCaptureWidth; ++x) out[2 * x] = out[2 * x + 1] = in[x];
  }
}

void IndicesToRgb(std::span<const uint8_t> indices, std::span<const uint8_t> palette, std::span<uint8_t> rgb) {
  // Index 5 copies palette bytes 15 to 17.
  for (size_t i = 0; i < indices.size(); ++i) std::memcpy(&rgb[i * 3], &palette[indices[i] * 3u], 3);
}

void ScreenPalette(const ShownScreen& screen, std::span<uint8_t> palette) {
  // The mask keeps the six low bits of each DAC component before it is widened.
  for (int i = 0; i < kDacBytes; ++i) palette[static_cast<size_t>(i)] = DacTo8Bit(screen.dac[i] & 0x3F);
}

#include "host/common/screen_capture.h"

#include <algorithm>
#include <cstring>

void CopyScanOut(const ScanOut& scan, ShownScreen& screen) {
  std::memcpy(screen.pixels, scan.pixels, sizeof screen.pixels);
  std::memcpy(screen.dac, scan.dac, sizeof screen.dac);
  screen.border = scan.border;
  screen.display_enabled = scan.display_enabled;
}

void ScreenIndices(const ShownScreen& screen, std::span<uint8_t> indices) {
  std::fill(indices.begin(), indices.begin() + kCapturePixels, screen.border);
  if (!screen.display_enabled) return;
  for (int y = 0; y < 200; ++y) {
    std::memcpy(&indices[static_cast<size_t>((y + kCaptureBorder) * kCaptureWidth + kCaptureBorder)],
                screen.pixels + y * 320, 320);
  }
}

void ScreenPalette(const ShownScreen& screen, std::span<uint8_t> palette) {
  for (int i = 0; i < 768; ++i) palette[static_cast<size_t>(i)] = DacTo8Bit(screen.dac[i] & 0x3F);
}

void ScreenRgb(const ShownScreen& screen, std::span<uint8_t> rgb) {
  uint8_t indices[kCapturePixels];
  uint8_t palette[768];
  ScreenIndices(screen, indices);
  ScreenPalette(screen, palette);
  for (int i = 0; i < kCapturePixels; ++i) {
    std::memcpy(&rgb[static_cast<size_t>(i) * 3], palette + indices[i] * 3, 3);
  }
}

#pragma once
// The screen as the monitor shows it: the 320 x 200 picture of a scan-out
// through the DAC, framed by the overscan border.
#include <cstdint>
#include <span>

#include "platform/host.h"

// The overscan border that a VGA monitor shows on each side of the picture,
// in pixels of the 320 x 200 picture.
inline constexpr int kCaptureBorder = 4;
inline constexpr int kCaptureWidth = kMode13hWidth + 2 * kCaptureBorder;
inline constexpr int kCaptureHeight = kMode13hHeight + 2 * kCaptureBorder;
inline constexpr int kCapturePixels = kCaptureWidth * kCaptureHeight;

// A 6-bit DAC component at 8 bits, full scale to full scale.
constexpr uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// A VGA monitor shows every mode at 4:3: the height a picture of this width
// fills. Mode 13h's 200 lines fill the height of 240 square pixels.
constexpr int FourByThreeHeight(int width) { return width * 3 / 4; }
// How much taller than wide a pixel of mode 13h shows.
inline constexpr double kPixelAspect = static_cast<double>(FourByThreeHeight(kMode13hWidth)) / kMode13hHeight;

// The frame at the 4:3 shape of the window, for recordings that look like
// the game: every column twice, every picture row two or three times as a VGA
// monitor stretches 200 lines over the height of 240, the border around it.
// Only whole pixels are repeated, so rows stay crisp and no colour is added.
inline constexpr int kWindowShapeWidth = 2 * kCaptureWidth;
inline constexpr int kWindowShapeHeight = FourByThreeHeight(kWindowShapeWidth);
inline constexpr int kWindowShapePixels = kWindowShapeWidth * kWindowShapeHeight;

// A copy of one scan-out, kept after the machine has moved on.
struct ShownScreen {
  uint8_t pixels[kMode13hFrameBytes] = {};
  uint8_t dac[kDacBytes] = {};
  uint8_t border = 0;
  bool display_enabled = false;
};

// Takes the picture, the DAC and the border of a scan-out.
void CopyScanOut(const ScanOut& scan, ShownScreen& screen);
// The frame's colour indices, kCapturePixels of them: the border around the
// picture, or only the border colour while the display is blanked.
void ScreenIndices(const ShownScreen& screen, std::span<uint8_t> indices);
// The same, straight from a scan-out while the machine holds it still.
void ScreenIndices(const ScanOut& scan, std::span<uint8_t> indices);
// A frame of kCapturePixels indices at the window's shape, kWindowShapePixels.
void StretchToWindowShape(std::span<const uint8_t> indices, std::span<uint8_t> shaped);
// Indices through a palette of 256 RGB colours to 8-bit RGB, 3 bytes a pixel.
void IndicesToRgb(std::span<const uint8_t> indices, std::span<const uint8_t> palette, std::span<uint8_t> rgb);
// The DAC as 256 colours of 8-bit red, green and blue.
void ScreenPalette(const ShownScreen& screen, std::span<uint8_t> palette);

// The game's picture as the window shows it, for a screenshot: the window's
// pixels without the overlay, scaled again at 4:3.
#include <algorithm>
#include <vector>

#include "host/sdl/window.h"

bool Window::GamePicture(int min_width, std::vector<uint8_t>& rgb, int& width, int& height) const {
  if (!presenter_.HasShown()) return false;
  // A whole number of 4:3 steps, so the shape is exact.
  width = std::max(min_width, window_ ? scaler_.Layout().picture.w : 0) / 4 * 4;
  height = FourByThreeHeight(width);
  std::vector<uint32_t> game(static_cast<size_t>(kMode13hWidth) * kMode13hHeight);
  for (int y = 0; y < kMode13hHeight; ++y) {
    for (int x = 0; x < kMode13hWidth; ++x) {
      game[static_cast<size_t>(y * kMode13hWidth + x)] = presenter_.GamePixel(x + kCaptureBorder, y + kCaptureBorder);
    }
  }
  PictureScaler scaler;
  const PixelRect all{0, 0, width, height};
  scaler.SetLayout({width, height, all, all});
  std::vector<uint32_t> scaled(static_cast<size_t>(width) * height);
  scaler.Draw(game.data(), kMode13hWidth, all, scaled.data(), width);
  rgb.resize(scaled.size() * 3);
  for (size_t i = 0; i < scaled.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(scaled[i] >> format_.red_shift);
    rgb[i * 3 + 1] = static_cast<uint8_t>(scaled[i] >> format_.green_shift);
    rgb[i * 3 + 2] = static_cast<uint8_t>(scaled[i] >> format_.blue_shift);
  }
  return true;
}

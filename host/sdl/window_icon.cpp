#include "host/sdl/window_icon.h"

// The icon's pixels, red, green and blue, row by row (made by the build).
extern const unsigned char kWindowIconRgb[];
extern const unsigned kWindowIconRgbBytes;

void SetGameIcon(SDL_Window* window) {
  constexpr int kSide = PADDLE13_WINDOW_ICON_SIZE;
  static_assert(kSide > 0 && kSide <= 256);
  if (kWindowIconRgbBytes != kSide * kSide * 3) return;
  // SDL copies the pixels for the window manager; the surface only lends them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(kWindowIconRgb), kSide, kSide, 24,
                                                         kSide * 3, SDL_PIXELFORMAT_RGB24);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

#include "host/sdl/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "host/common/console_screen.h"
#include "host/sdl/ending_signals.h"
#include "host/sdl/picture_scaler.h"
#include "host/sdl/window_events.h"
#include "platform/host.h"

namespace {

constexpr int kGlyph = 8;
constexpr int kTextWidth = ConsoleScreen::kColumns * kGlyph;
constexpr int kTextHeight = ConsoleScreen::kRows * kGlyph;
// The console's light grey on black.
constexpr uint8_t kInk = 0xAA;

// Draws the rows, scaled to the 4:3 area the picture would take, into the
// window's framebuffer.
void Draw(SDL_Window* window, const std::vector<std::string>& rows) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const PixelRect area = LayoutFor(surface->w, surface->h).picture;
  const Uint32 ink = SDL_MapRGB(surface->format, kInk, kInk, kInk);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = 0; y < area.h; ++y) {
    const int ty = y * kTextHeight / area.h;
    const size_t row = static_cast<size_t>(ty / kGlyph);
    if (row >= rows.size()) break;
    auto* out = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(area.y + y) * surface->pitch;
    for (int x = 0; x < area.w; ++x) {
      const int tx = x * kTextWidth / area.w;
      const size_t column = static_cast<size_t>(tx / kGlyph);
      if (column >= rows[row].size()) continue;
      const uint8_t bits = MachineFont8x8()[static_cast<uint8_t>(rows[row][column]) * kGlyph + ty % kGlyph];
      if (!(bits & (0x80 >> (tx % kGlyph)))) continue;
      uint8_t* pixel = out + static_cast<ptrdiff_t>(area.x + x) * surface->format->BytesPerPixel;
      std::copy_n(reinterpret_cast<const uint8_t*>(&ink), surface->format->BytesPerPixel, pixel);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

// The keys that ended the game may still be down as the screen comes, and the
// window system tells of them as pressed when the window takes the keyboard:
// only a key pressed once the screen has stood a moment counts, and Shift,
// Ctrl or Alt alone are no key, as in the game.
constexpr Uint32 kKeysIgnoredMs = 500;

bool EndsTheScreen(const SDL_KeyboardEvent& key, Uint32 since_open_ms) {
  if (key.repeat || since_open_ms < kKeysIgnoredMs) return false;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI: return false;
    default: return true;
  }
}

}  // namespace

bool ShowTextScreen(const std::vector<std::string>& rows, SDL_Window* game_window, const WindowPlace& place) {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window =
      game_window ? game_window : SDL_CreateWindow("Paddle13", place.x, place.y, place.w, place.h, flags);
  if (!window) {
    std::fprintf(stderr, "paddle13: cannot open the window for the last text screen: %s\n", SDL_GetError());
    return false;
  }
  Draw(window, rows);
  const Uint32 opened = SDL_GetTicks();
  const Uint32 until = opened + kTextScreenSeconds * 1000;
  bool shown = true;
  while (shown && !EndingSignalExitCode() && !DisplayFailed()) {
    const Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, until)) break;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, static_cast<int>(until - now))) continue;
    switch (e.type) {
      case SDL_KEYDOWN: shown = !EndsTheScreen(e.key, SDL_GetTicks() - opened); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_QUIT: shown = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) shown = false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Draw(window, rows);
        }
        break;
      default: break;
    }
  }
  if (!game_window) SDL_DestroyWindow(window);
  return true;
}

#include "host/sdl/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "host/sdl/ending_signals.h"
#include "host/sdl/picture_scaler.h"
#include "platform/firmware/firmware.h"
#include "platform/firmware/font8x8.h"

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
      const uint8_t bits = kRomFont8x8[static_cast<uint8_t>(rows[row][column]) * kGlyph + ty % kGlyph];
      if (!(bits & (0x80 >> (tx % kGlyph)))) continue;
      uint8_t* pixel = out + static_cast<ptrdiff_t>(area.x + x) * surface->format->BytesPerPixel;
      std::copy_n(reinterpret_cast<const uint8_t*>(&ink), surface->format->BytesPerPixel, pixel);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

void ConsoleScreen::OnVideoMode(MachineTime, uint8_t mode) {
  std::lock_guard guard(lock_);
  text_mode_ = mode == kTextMode;
  rows_.clear();
}

void ConsoleScreen::OnConsoleLine(MachineTime, std::string_view text) {
  std::lock_guard guard(lock_);
  // A long line goes on in the next row; the screen scrolls up at its foot.
  do {
    rows_.emplace_back(text.substr(0, kColumns));
    text.remove_prefix(std::min<size_t>(text.size(), kColumns));
  } while (!text.empty());
  if (rows_.size() > kRows) rows_.erase(rows_.begin(), rows_.end() - kRows);
}

std::vector<std::string> ConsoleScreen::Rows() const {
  std::lock_guard guard(lock_);
  return text_mode_ ? rows_ : std::vector<std::string>{};
}

bool ShowTextScreen(const std::vector<std::string>& rows, const WindowPlace& place) {
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("Paddle13", place.x, place.y, place.w, place.h, flags);
  if (!window) {
    std::fprintf(stderr, "paddle13: cannot open the window for the last text screen: %s\n", SDL_GetError());
    return false;
  }
  Draw(window, rows);
  const Uint32 until = SDL_GetTicks() + kTextScreenSeconds * 1000;
  bool shown = true;
  while (shown && !EndingSignalExitCode()) {
    const Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, until)) break;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, static_cast<int>(until - now))) continue;
    switch (e.type) {
      case SDL_KEYDOWN: shown = e.key.repeat != 0; break;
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
  SDL_DestroyWindow(window);
  return true;
}

// sdl_full_present: the yardstick beside paddle13's CPU figures. A bare SDL2
// program that redraws and re-presents its whole window 70 times a second,
// the way a host without changed-row tracking would, or only the rows that
// changed with an audio device open: the least a game with sound does.
//   sdl_full_present [seconds] [surface|default|renderer|rows]
//     surface   the window's own framebuffer (SDL_HINT_FRAMEBUFFER_ACCELERATION 0)
//     default   the window surface as SDL sets it up by default
//     renderer  an SDL_Renderer with a streaming texture
//     rows      the window's own framebuffer, the changed rows presented, and
//               a 48 kHz audio device of 512-sample buffers playing silence
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 720;
constexpr double kRefreshHz = 70.086;
constexpr int kBlockWidth = 18;
constexpr int kBlockHeight = 15;
constexpr int kAudioRate = 48000;
constexpr int kAudioBufferSamples = 512;

int BlockX(int frame) { return (frame * 3) % (kWidth - kBlockWidth); }
int BlockY(int frame) { return (frame * 2) % (kHeight - kBlockHeight); }

void Silence(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<size_t>(length)); }

// A frame that differs from the last in a small moving block, like the game's:
// its rows from y0 to y1.
void Paint(uint32_t* pixels, int pitch, int frame, int y0 = 0, int y1 = kHeight) {
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < kWidth; ++x) row[x] = static_cast<uint32_t>(((x >> 4) ^ (y >> 4)) & 1 ? 0x202040 : 0x101020);
  }
  const int bx = BlockX(frame);
  const int by = BlockY(frame);
  for (int y = std::max(by, y0); y < std::min(by + kBlockHeight, y1); ++y) {
    for (int x = bx; x < bx + kBlockWidth; ++x) pixels[static_cast<ptrdiff_t>(y) * pitch + x] = 0xFFFFFF;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  const char* mode = argc > 2 ? argv[2] : "surface";
  const bool rows = std::strcmp(mode, "rows") == 0;
  if (std::strcmp(mode, "surface") == 0 || rows) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | (rows ? SDL_INIT_AUDIO : 0)) != 0) {
    std::fprintf(stderr, "sdl_full_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("sdl_full_present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                        kHeight, 0);
  if (!window) {
    std::fprintf(stderr, "sdl_full_present: %s\n", SDL_GetError());
    return 1;
  }
  const bool use_renderer = std::strcmp(mode, "renderer") == 0;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth * kHeight));
  if (use_renderer) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth,
                                           kHeight)
                       : nullptr;
    if (!texture) {
      std::fprintf(stderr, "sdl_full_present: %s\n", SDL_GetError());
      return 1;
    }
  }
  SDL_AudioDeviceID audio = 0;
  if (rows) {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioBufferSamples;
    want.callback = &Silence;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio == 0) {
      std::fprintf(stderr, "sdl_full_present: %s\n", SDL_GetError());
      return 1;
    }
    SDL_PauseAudioDevice(audio, 0);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto period = std::chrono::duration<double>(1.0 / kRefreshHz);
  for (int n = 0;; ++n) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(period * n);
    if (due - start > std::chrono::duration<double>(seconds)) break;
    std::this_thread::sleep_until(due);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) n = 1 << 30;
    }
    if (use_renderer) {
      Paint(frame.data(), kWidth, n);
      SDL_UpdateTexture(texture, nullptr, frame.data(), kWidth * 4);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    } else {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "sdl_full_present: no 32-bit window surface\n");
        return 1;
      }
      auto* pixels = static_cast<uint32_t*>(surface->pixels);
      if (rows && n > 0) {
        // The rows the block left and the rows it came to.
        const SDL_Rect changed[] = {{0, BlockY(n - 1), kWidth, kBlockHeight}, {0, BlockY(n), kWidth, kBlockHeight}};
        for (const SDL_Rect& r : changed) Paint(pixels, surface->pitch / 4, n, r.y, r.y + r.h);
        SDL_UpdateWindowSurfaceRects(window, changed, 2);
      } else {
        Paint(pixels, surface->pitch / 4, n);
        SDL_UpdateWindowSurface(window);
      }
    }
  }
  if (audio != 0) SDL_CloseAudioDevice(audio);
  SDL_Quit();
  return 0;
}

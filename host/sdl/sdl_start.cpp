#include "host/sdl/sdl_start.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "host/sdl/wakeup.h"

namespace {

// Those of the comma-separated drivers that this SDL was built with, in their order.
std::string AvailableDrivers(std::string_view wanted) {
  std::string available;
  while (!wanted.empty()) {
    const size_t comma = wanted.find(',');
    const std::string_view name = wanted.substr(0, comma);
    wanted = comma == std::string_view::npos ? std::string_view{} : wanted.substr(comma + 1);
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      if (name == SDL_GetVideoDriver(i)) {
        available += (available.empty() ? "" : ",") + std::string(name);
        break;
      }
    }
  }
  return available;
}

}  // namespace

bool StartSdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own framebuffer: no renderer, no software OpenGL underneath.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a display SDL would fall back to drivers that draw nowhere; and
  // Wayland cannot be there without a runtime directory (probing it only
  // prints its own complaint). An SDL with none of these drivers (Windows')
  // keeps its own choice.
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    const std::string drivers = AvailableDrivers(SDL_getenv("XDG_RUNTIME_DIR") ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* display = SDL_getenv("DISPLAY");
    std::fprintf(stderr, "paddle13: cannot open a display (DISPLAY %s%s): %s\n", display ? "is " : "is not set",
                 display ? display : "", SDL_GetError());
    return false;
  }
  if (!WakeupInit()) {
    std::fprintf(stderr, "paddle13: cannot set up the window's wake-ups: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  // Without gamepads the keyboard plays alone.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_StopTextInput();
  return true;
}

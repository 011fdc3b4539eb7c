#include "host/sdl/sdl_start.h"

#include <SDL.h>

#include <cstdio>

#include "host/sdl/wakeup.h"

bool StartSdl() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own framebuffer: no renderer, no software OpenGL underneath.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a display SDL would fall back to drivers that draw nowhere; and
  // Wayland cannot be there without a runtime directory (probing it only
  // prints its own complaint).
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("XDG_RUNTIME_DIR") ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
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

/*
 * Each function asks SDL for the native window and, on X11, puts its question straight to Xlib;
 * otherwise it gives a fixed answer that callers can act on.
 */
#include "host/sdl/window_events.h"

#include <SDL_syswm.h>

#include <string>

int WindowEventDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

bool WindowEventsQueued(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version before filling info, so it must be set first.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    // QueuedAlready counts without reading the connection. Such events have already left the
    // socket, so a poll on the descriptor would not report them.
    return XEventsQueued(info.info.x11.display, QueuedAlready) > 0;
  }
#else
  (void)window;
#endif
  return false;
}

bool WindowManagerRunning(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    // A window manager owns the WM_Sn selection of the screen it manages.
    Display* display = info.info.x11.display;
    const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
  }
#else
  (void)window;
#endif
  return true;
}

#include "host/sdl/window_events.h"

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> g_display_failed{false};
std::atomic<bool> g_display_gone{false};

#if defined(SDL_VIDEO_DRIVER_X11)
int SayDisplayError(Display* display, XErrorEvent* error) {
  // Said once: what follows the first is most often its consequence.
  if (!g_display_failed.exchange(true)) {
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "paddle13: X error: %s (request %d.%d, resource 0x%lx); ending the game\n", text,
                 error->request_code, error->minor_code, static_cast<unsigned long>(error->resourceid));
  }
  return 0;
}

// The display's connection is gone (the X server ended or was killed):
// Xlib's own handler would end the process there, with its outputs
// unfinished. Returning leaves the connection dead, its calls doing
// nothing, and the game ends the orderly way.
void DisplayLost(Display*, void*) {
  g_display_gone.store(true);
  if (!g_display_failed.exchange(true)) {
    std::fprintf(stderr, "paddle13: the X display's connection is lost; ending the game\n");
  }
}
int NoteDisplayLost(Display*) { return 0; }
#endif

}  // namespace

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

void CatchDisplayErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetErrorHandler(SayDisplayError);
  // Said by DisplayLost instead, once per display.
  XSetIOErrorHandler(NoteDisplayLost);
#endif
}

void CatchDisplayLoss(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XSetIOErrorExitHandler(info.info.x11.display, DisplayLost, nullptr);
  }
#else
  (void)window;
#endif
}

bool DisplayFailed() { return g_display_failed.load(); }

bool DisplayGone() { return g_display_gone.load(); }

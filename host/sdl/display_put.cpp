/*
 * Copies rectangles of an SDL window's framebuffer straight to its X11 window. Attach wraps the
 * surface's pixels in an XImage without copying them, Put sends parts of that image, and Detach
 * releases it. The image keeps the surface's pixel pointer, so Attach is needed again whenever SDL
 * replaces the surface. When Attach returns false, as it does in a build without X11, Put returns
 * false too and draws nothing.
 */
#include "host/sdl/display_put.h"

#include <SDL_syswm.h>

#include <memory>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct DisplayPut::Target {
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // over the framebuffer's pixels, which SDL owns
};

bool DisplayPut::Attach(SDL_Window* window, const SDL_Surface* surface) {
  Detach();
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it is set before the query.
  SDL_VERSION(&info.version);
  if (!window || !surface || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  const Visual* visual = attributes.visual;
  const SDL_PixelFormat* format = surface->format;
  // XPutImage converts no colours, so the window's masks must equal the surface's.
  if (format->BytesPerPixel != 4 || visual->red_mask != format->Rmask || visual->green_mask != format->Gmask ||
      visual->blue_mask != format->Bmask) {
    return false;
  }
  XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                               static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                               static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (!image) return false;
  if (image->bits_per_pixel != 32) {
    // XDestroyImage would free the data too, and these pixels belong to SDL.
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  target_ = std::make_unique<Target>(
      Target{display, info.info.x11.window, XCreateGC(display, info.info.x11.window, 0, nullptr), image});
  return true;
}

void DisplayPut::Detach() {
  if (!target_) return;
  target_->image->data = nullptr;  // SDL's, not the image's to free
  XDestroyImage(target_->image);
  XFreeGC(target_->display, target_->gc);
  target_.reset();
}

bool DisplayPut::Put(const SDL_Rect* rects, int count) {
  if (!target_) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    // Source and destination share coordinates, as the image covers the window from its top left
    // corner.
    XPutImage(target_->display, target_->window, target_->gc, target_->image, r.x, r.y, r.x, r.y,
              static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  }
  // Xlib buffers requests; this sends them without waiting for the server to draw.
  XFlush(target_->display);
  return true;
}

#else

struct DisplayPut::Target {};


bool DisplayPut::Attach(SDL_Window*, const SDL_Surface*) { return false; }
void DisplayPut::Detach() {}
bool DisplayPut::Put(const SDL_Rect*, int) { return false; }

#endif

// Defined down here because destroying target_ needs the complete Target.
DisplayPut::DisplayPut() = default;
DisplayPut::~DisplayPut() { Detach(); }

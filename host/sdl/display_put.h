#pragma once
// Sends changed parts of the window's framebuffer to the X server through the
// display connection itself. SDL's present puts its shared-memory image and
// then waits for the server to have read it, a round trip and a wake-up at
// every frame; the few small rectangles of a game frame travel in the request
// instead, so nothing is waited for and the memory is free at once.
#include <SDL.h>

#include <memory>

class DisplayPut {
 public:
  DisplayPut();
  ~DisplayPut();
  DisplayPut(const DisplayPut&) = delete;
  DisplayPut& operator=(const DisplayPut&) = delete;

  // Sends from this framebuffer of the window from now on (after each
  // SDL_GetWindowSurface); false, and nothing sent, where the window's display
  // is not X11 or the framebuffer not in its visual's format.
  bool Attach(SDL_Window* window, const SDL_Surface* surface);
  // Before the window or its framebuffer go.
  void Detach();
  // Sends the rectangles and flushes the connection; false when not attached.
  bool Put(const SDL_Rect* rects, int count);

 private:
  struct Target;
  std::unique_ptr<Target> target_;
};

#pragma once
// Where the window system's events arrive, so the host can sleep on that and
// its own wake-ups together, to the microsecond, without SDL's polling.
#include <SDL.h>

// The file descriptor of the window's display connection, or -1 when the
// video driver offers none (the host then waits through SDL).
int WindowEventDescriptor(SDL_Window* window);

// Whether the display connection has read events that SDL has not taken yet
// (false off X11, where the host waits through SDL).
bool WindowEventsQueued(SDL_Window* window);

// Whether a window manager looks after the window's display (always taken to
// be so off X11). Without one, nothing acts on a request to go fullscreen.
bool WindowManagerRunning(SDL_Window* window);

// Takes the display's errors from Xlib's own handler, which would end the
// process at once with its outputs unfinished: the first is said on stderr
// in one line and makes DisplayFailed true, so that the game ends the
// orderly way. Once SDL's video has started (SDL puts a handler of its own
// in place then). Nothing off X11.
void CatchDisplayErrors();
// Likewise the loss of the display's connection (its server ended): said
// once, DisplayFailed true, the process left to end the orderly way. For
// the display of the window, once it is open.
void CatchDisplayLoss(SDL_Window* window);
// Whether the display reported an error or was lost.
bool DisplayFailed();
// Whether the display's connection is lost: nothing more may be asked of
// it, not even a window's end, which SDL would wait on for ever.
bool DisplayGone();

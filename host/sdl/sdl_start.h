#pragma once
// SDL as the window wants it: no signal handlers of its own, the window's own
// framebuffer, a real display, and the window's wake-ups.

// False, said on stderr, when there is no display or no wake-up to be had.
bool StartSdl();

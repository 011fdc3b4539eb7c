/*
 * Counts nanoseconds from its own first call, which fixes the zero.
 */
#include "host/sdl/window_clock.h"

#include <chrono>

HostTime WindowNow() {
  using Steady = std::chrono::steady_clock;
  static const Steady::time_point start = Steady::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - start).count();
}

/*
 * A post takes two routes: an SDL event carrying the code and value, and a one added to an
 * eventfd, which makes its descriptor readable. WakeupInit stores both handles in atomics, so
 * posting threads read them without a lock.
 */
#include "host/sdl/wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<Uint32> g_event_type{0};
std::atomic<int> g_counter_fd{-1};

}  // namespace

bool WakeupInit() {
  g_counter_fd.store(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return false;
  g_event_type.store(type);
  return g_counter_fd.load() >= 0;
}

void PostWakeup(WakeCode code, intptr_t value) {
  // Queued before the counter is raised, so a thread woken by the descriptor finds the event
  // there.
  if (const Uint32 type = g_event_type.load()) {
    SDL_Event event{};
    event.type = type;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = reinterpret_cast<void*>(value);
    SDL_PushEvent(&event);
  }
  const uint64_t one = 1;
  const int fd = g_counter_fd.load();
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
    // A full counter still wakes the sleeper.
  }
}

bool IsWakeup(const SDL_Event& event) {
  const Uint32 type = g_event_type.load();
  return type != 0 && event.type == type;
}

WakeCode WakeupCode(const SDL_Event& event) { return static_cast<WakeCode>(event.user.code); }

intptr_t WakeupValue(const SDL_Event& event) { return reinterpret_cast<intptr_t>(event.user.data1); }

int WakeupDescriptor() { return g_counter_fd.load(); }

void DrainWakeup() {
  // One read takes the whole count: three posts need one drain.
  uint64_t count;
  if (read(g_counter_fd.load(), &count, sizeof count) < 0) {
    // Already taken by an earlier read.
  }
}

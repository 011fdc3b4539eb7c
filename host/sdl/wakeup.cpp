/*
 * Posts a wake-up in two parts, an SDL event carrying the code and value, then the counter.
 * WakeupInit registers the event type, which PostWakeup and IsWakeup read from one atomic.
 */
#include "host/sdl/wakeup.h"

#include <atomic>

#include "host/sdl/wake_counter.h"

namespace {

std::atomic<Uint32> g_event_type{0};

}  // namespace

bool WakeupInit() {
  const bool counted = WakeCounterInit();
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == static_cast<Uint32>(-1)) return false;
  g_event_type.store(type);
  return counted;
}

void PostWakeup(WakeCode code, intptr_t value) {
  // Zero means no type is registered yet: only the counter is posted.
  if (const Uint32 type = g_event_type.load()) {
    SDL_Event event{};
    event.type = type;
    event.user.code = static_cast<Sint32>(code);
    event.user.data1 = reinterpret_cast<void*>(value);
    SDL_PushEvent(&event);
  }
  // Comes after the push, so the woken thread can find the event queued.
  WakeCounterPost();
}

bool IsWakeup(const SDL_Event& event) {
  const Uint32 type = g_event_type.load();
  return type != 0 && event.type == type;
}

WakeCode WakeupCode(const SDL_Event& event) { return static_cast<WakeCode>(event.user.code); }

intptr_t WakeupValue(const SDL_Event& event) { return reinterpret_cast<intptr_t>(event.user.data1); }

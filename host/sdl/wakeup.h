#pragma once
// Wakes the window's thread from its sleep, from any thread: an event on
// SDL's queue for what to do, and a counter (an event object on Windows)
// that the thread's sleep sees at once.
// Its state lives as long as the process, so a thread that outlives main()
// can still post.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host.h"

enum class WakeCode : Sint32 {
  kVideoMode,  // the program set a mode: value is the mode number
  kWake,       // only look again (a signal, the boot)
  kRecordingStopped,  // a write to the recording failed: it ends there
  kNoSound,    // the audio device would not open: the game goes on silent
};

// Once, before any post and after SDL_Init; false when SDL has no event type left.
bool WakeupInit();
// From any thread.
void PostWakeup(WakeCode code, intptr_t value = 0);
// Whether an event is one of ours, and which.
bool IsWakeup(const SDL_Event& event);
WakeCode WakeupCode(const SDL_Event& event);
intptr_t WakeupValue(const SDL_Event& event);
// Sleeps until a wake-up, one of the descriptors has something to read (the
// display's connection, the pads' devices, where the system has them), or
// wait_us has passed (-1: no limit); true unless only the time came.
bool SleepForWakeup(const std::vector<int>& descriptors, int64_t wait_us);
// A second reader of a device (a pad) for that sleep to watch, which never
// waits on a read; -1 where the system's sleep watches no device.
int OpenDeviceToWatch(const char* path);

// Tells the window's thread of every mode the program sets (kVideoMode).
class ModeWakeup final : public MachineObserver {
 public:
  void OnVideoMode(MachineTime, uint8_t mode) override { PostWakeup(WakeCode::kVideoMode, mode); }
};

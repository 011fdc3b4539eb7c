#pragma once
// The tick timer service: IRQ 0 at about 100 Hz calls the TickCallback, while
// the handler found at start keeps its own average rate.
#include <cstdint>

#include "platform/cpu.h"

using TickProcedure = void (*)();

// Divisor loaded into the PIT, and the per-tick increment of TickPhase.
inline constexpr uint16_t kTimerDivisor = 11931;

// Called on every tick at interrupt level; empty at program start.
extern TickProcedure TickCallback;
// The timer handler found at program start.
extern InterruptHandler SavedTimerVector;
// Accumulates the divisor per tick; a carry chains to the saved handler.
extern uint16_t TickPhase;
// 1 while the TickCallback runs.
extern uint8_t CallbackBusy;

// Start-up step: remembers the timer vector in place.
void TimerInit();
// Hooks the timer and programs 100 Hz, if a callback is set.
void TimerStart();
// The PIT back at 65,536 and the saved vector back in place.
void TimerStop();
// The handler of IRQ 0 while the service runs.
void TimerHandler();

#pragma once
// What the machine lends the platform's own modules beyond platform/machine.h.
#include <cstdint>

#include "platform/host.h"

// The observer the machine was booted with, or null.
MachineObserver* MachineObserverOrNull();
// The program is ending: host end requests are no longer taken.
void MachineNoteEnding();
// How many calls into the machine have passed an interrupt point since power-on.
uint64_t MachineInterruptPoints();
// The board, at power-on: a slot in the schedule for a device's event. Events
// due at one time run in the order of their slots. A quiet event raises no
// interrupt and shows only what the program alone changes, so the machine may
// take it early when the program sleeps through it.
void MachineInstallEvent(DeviceEvent event, bool quiet);
// The CPU's interrupt flag, and how many interrupts it has taken since power-on.
bool& MachineInterruptFlag();
uint64_t MachineInterruptsTaken();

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

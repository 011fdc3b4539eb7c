#pragma once
// The machine's state at the end of a run, in the words both hosts report it with.
#include <cstdint>

#include "platform/machine.h"

// "program", "host" or "reset".
const char* EndedByName(EndedBy ended_by);
// "firmware" while vector 08h or 09h holds the firmware's own handler, else "program".
const char* VectorOwner(uint8_t number);
// PIT channel 0's divisor as it counts: a loaded 0 stands for 65,536.
uint32_t PitCountedDivisor();

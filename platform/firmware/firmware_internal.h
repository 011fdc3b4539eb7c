#pragma once
// The firmware's default vectors, for the machine to tell them from the program's.
#include <cstdint>

#include "platform/cpu.h"

// The firmware's own handler of a vector.
InterruptHandler FirmwareDefaultVector(uint8_t number);

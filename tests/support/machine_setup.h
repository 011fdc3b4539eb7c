#pragma once
// The machine programmed as a DOS program would, for tests and benchmarks
// that drive the platform without the program.
#include <cstdint>

// The divisor of a 100 Hz IRQ 0: 1,193,182 / 11,931 = 100.007 Hz.
inline constexpr uint16_t kDivisor100Hz = 11931;

// Channel 0 as a rate generator counting divisor (0 counts 65,536): control
// word 34h, then the low and the high byte.
void ProgramPitChannel0(uint16_t divisor);

#pragma once
// The operating system's interrupt-vector services of interrupt 21h.
#include <cstdint>

#include "platform/cpu.h"

inline constexpr uint8_t kTimerVector = 0x08;
inline constexpr uint8_t kKeyboardVector = 0x09;

// INT 21h AH=35h: the handler an interrupt vector holds.
InterruptHandler DosGetInterruptVector(uint8_t number);
// INT 21h AH=25h: replaces the handler of an interrupt vector.
void DosSetInterruptVector(uint8_t number, InterruptHandler handler);

// Not modelled: every service but these two (files, memory and the console
// are the run-time library's own), Ctrl+C and Ctrl+Break checking, INT 23h/24h.

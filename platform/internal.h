#pragma once
// What the platform's own modules share beyond their public headers.
#include <cstdint>

#include "platform/machine.h"

// The observer the machine was booted with, or null.
MachineObserver* MachineObserverOrNull();
// The next port read is not a poll: an interrupt ran or a port was written.
void MachineForgetLastRead();
// Whether the last port access was a read of this port that gave this value.
bool MachineRepeatsLastRead(uint16_t port, uint8_t value);
void MachineNoteRead(uint16_t port, uint8_t value);
// The program is ending: host end requests are no longer taken.
void MachineNoteEnding();
// Ends the run: exit chain, optional report, then ProgramExit.
[[noreturn]] void RuntimeEnd(uint16_t code, EndedBy ended_by);
// The heap and the open files go back to their power-on state.
void RuntimeReset();
// The firmware's own handler of a vector, for telling it from the program's.
InterruptHandler FirmwareDefaultVector(uint8_t number);

// x * num / den rounded down (or up) for x >= 0, without overflowing as long
// as den * num fits 63 bits: the clocks' ratios are reduced to keep it so.
constexpr int64_t ScaleDown(int64_t x, int64_t num, int64_t den) {
  return x / den * num + x % den * num / den;
}
constexpr int64_t ScaleUp(int64_t x, int64_t num, int64_t den) {
  return x / den * num + (x % den * num + den - 1) / den;
}

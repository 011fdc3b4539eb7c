#pragma once
// The 8253/8254 programmable interval timer: channel 0 drives IRQ 0 in mode 2,
// channel 2 the speaker's square wave.
#include <cstdint>

#include "platform/devices.h"
#include "platform/machine.h"

inline constexpr uint16_t kPitChannel0 = 0x40;
inline constexpr uint16_t kPitChannel2 = 0x42;
inline constexpr uint16_t kPitControl = 0x43;
// The input clock and the longest count: platform/devices.h.

// Power-on state: channel 0 counting its longest period in mode 2 from time 0.
void PitReset();
uint8_t PitRead(uint16_t port);
// False for a command this model does not carry out.
bool PitWrite(uint16_t port, uint8_t value);
// The schedule reached channel 0's terminal count.
void PitEvent(MachineTime now);
// The divisor a channel was last loaded with (PitCounts: the clocks it counts).
uint32_t PitDivisor(int channel);
// Machine time of input-clock edge n and the first edge at or after a time.
MachineTime PitClockTime(int64_t clock);
int64_t PitClockAtOrAfter(MachineTime t);
// How many IRQ 0 requests channel 0 has raised since power-on.
uint64_t PitIrqCount();

// Not modelled: the read-back command, channel 1 (DRAM refresh), BCD counting,
// modes other than the periodic ones (2 and 3) on channel 0 and the square
// wave (3) on channel 2, channel 2's output on port 61h bit 5, its gate
// restarting the count.

#pragma once
// The virtual PC's core as its devices, firmware and run-time library meet
// it: machine time, the schedule of device events and the points at which
// interrupts reach the program. Hosts use platform/host.h, the program
// platform/cpu.h.
#include <climits>
#include <cstdint>

#include "platform/cpu.h"

// Machine time in picoseconds since power-on: fine enough that the PIT's input
// clock and the VGA dot clock land on exact integer edges computed from counts.
using MachineTime = int64_t;
inline constexpr MachineTime kPicosecondsPerSecond = 1'000'000'000'000;
inline constexpr MachineTime kPicosecondsPerMillisecond = 1'000'000'000;
inline constexpr MachineTime kPicosecondsPerMicrosecond = 1'000'000;
// A wait with no time limit.
inline constexpr MachineTime kNoDeadline = INT64_MAX;

// The machine's current time.
MachineTime MachineNow();

// Every call the program makes into the machine passes here: due events are
// processed and enabled interrupts delivered. The cost is the time the access
// takes on the bus (0 for calls that take no time of their own).
void MachineInterruptPoint(MachineTime cost = 0);
// The program is polling something that only a device event (or, for a
// status that follows a timeline, the time wake_by) can change: the clock
// advances to the next of the two, sleeping if it cannot be there at once.
// Returns the time the wait was for, which a late wake-up may have passed.
MachineTime MachineWaitForNextEvent(MachineTime wake_by = kNoDeadline);
// Moves machine time forward to t, processing events on the way (Delay).
void MachineWaitUntil(MachineTime t);

// What a device does when the schedule reaches the time it asked for.
using DeviceEvent = void (*)(MachineTime now);
// Devices schedule their next event with this: one slot per event that the
// board installed, so a new time replaces the one asked for before.
void MachineScheduleEvent(DeviceEvent event, MachineTime when);
void MachineCancelEvent(DeviceEvent event);

// Who ended a run: the program itself, the host, or a machine reset.
enum class EndedBy : uint8_t { Program, Host, Reset };

// How Halt or a machine reset ended a run (platform/run_exit.h).
struct ProgramExit {
  int code;
  EndedBy ended_by;
};

// The CPU's interrupt flag and HLT, over the machine's interrupt points.
#include "platform/cpu.h"

#include <exception>

#include "platform/machine.h"
#include "platform/machine_internal.h"

void DisableInterrupts() { MachineInterruptFlag() = false; }

void EnableInterrupts() {
  MachineInterruptFlag() = true;
  MachineInterruptPoint();
}

bool InterruptsEnabled() { return MachineInterruptFlag(); }

InterruptsOff::InterruptsOff() : was_enabled_(MachineInterruptFlag()) { MachineInterruptFlag() = false; }

InterruptsOff::~InterruptsOff() {
  MachineInterruptFlag() = was_enabled_;
  // An exception unwinding through the guard must not start handlers on its way.
  if (was_enabled_ && std::uncaught_exceptions() == 0) MachineInterruptPoint();
}

void WaitForInterrupt() {
  const uint64_t before = MachineInterruptsTaken();
  MachineInterruptPoint();
  // With IF clear a real HLT would sleep for ever; one event's wait stands in.
  if (!MachineInterruptFlag()) {
    MachineWaitForNextEvent();
    return;
  }
  while (MachineInterruptsTaken() == before) MachineWaitForNextEvent();
}


#pragma once
// What the program sees of the CPU: the interrupt flag, HLT and the vector
// table. Everything else of the machine reaches it through ports, memory and
// the firmware's and DOS's services.
#include <cstdint>

// A far code address in the vector table: a handler the CPU calls on an interrupt.
using InterruptHandler = void (*)();

// The CPU's interrupt flag: cli, sti, and whether it is set.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();
// The CPU's HLT: sleeps until an interrupt has been handled.
void WaitForInterrupt();
// Clears the interrupt flag for its lifetime and puts the previous flag back
// (pushf; cli ... popf), so nesting keeps an outer guard's state.
class InterruptsOff {
 public:
  InterruptsOff();
  ~InterruptsOff();
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool was_enabled_;
};

// The CPU's interrupt vector table.
InterruptHandler MachineVector(uint8_t number);
void MachineSetVector(uint8_t number, InterruptHandler handler);

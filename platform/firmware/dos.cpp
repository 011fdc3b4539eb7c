#include "platform/firmware/dos.h"

#include "platform/machine.h"

InterruptHandler DosGetInterruptVector(uint8_t number) {
  MachineInterruptPoint();
  return MachineVector(number);
}

void DosSetInterruptVector(uint8_t number, InterruptHandler handler) {
  MachineInterruptPoint();
  // DOS writes both words of the vector with interrupts off.
  MachineSetVector(number, handler);
}

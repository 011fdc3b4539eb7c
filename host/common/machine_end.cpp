#include "host/common/machine_end.h"

#include "platform/firmware.h"
#include "platform/pit.h"

const char* EndedByName(EndedBy ended_by) {
  switch (ended_by) {
    case EndedBy::Program: return "program";
    case EndedBy::Host: return "host";
    case EndedBy::Reset: return "reset";
  }
  return "program";
}

const char* VectorOwner(uint8_t number) {
  InterruptHandler firmware = number == 0x08 ? BiosTimerHandler : BiosKeyboardHandler;
  return MachineVector(number) == firmware ? "firmware" : "program";
}

uint32_t PitCountedDivisor() { return PitDivisor(0) == 0 ? 65536u : PitDivisor(0); }

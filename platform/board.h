#pragma once
// The PC's board: which devices it carries, which ports each answers, the
// event each keeps time with and the order they reset in. A new device is its
// chip files under platform/chips/ and one entry in board.cpp.
#include <cstdint>

#include "platform/machine.h"

// Power-on: every device's ports on the bus and its event in the schedule,
// then the devices' resets in board order.
void BoardPowerOn();
// Where a byte from the host's keyboard enters the machine, at a time.
void BoardKeyByte(MachineTime when, uint8_t byte);

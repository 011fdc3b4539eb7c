#pragma once
// The run-time library's side of the program's end, for the machine.
#include <cstdint>

#include "platform/machine.h"

// Ends the run: exit chain, optional report, then ProgramExit.
[[noreturn]] void RuntimeEnd(uint16_t code, EndedBy ended_by);
// The heap and the open files go back to their power-on state.
void RuntimeReset();

#pragma once
// How a run of the program ends: Halt and a machine reset leave all of the
// program's frames for MachineRun at once, as a real Halt does not unwind
// them either. On the desktop by throwing ProgramExit, which tests catch as
// well; on the page by a script exception that only the run's start catches,
// so that the page downloads no C++ exception run-time.
#include "platform/machine.h"

// Calls body(context) and returns the ProgramExit that ended it, or a normal
// end with code 0 should body return.
ProgramExit RunToExit(void (*body)(void* context), void* context);
// Ends the body that RunToExit is running with exit.
[[noreturn]] void LeaveRun(ProgramExit exit);

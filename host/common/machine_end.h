#pragma once
// The machine's state at the end of a run, in the words every host reports it with.
#include <cstdint>
#include <string>

#include "platform/host.h"

// "program", "host" or "reset".
const char* EndedByName(EndedBy ended_by);
// "firmware" while vector 08h or 09h holds the firmware's own handler, else "program".
const char* VectorOwner(uint8_t number);
// PIT channel 0's divisor as it counts: a loaded 0 stands for 65,536.
uint32_t PitCountedDivisor();

// The exit record: one line of key=value pairs (exit_code, ended_by,
// video_mode, pit_divisor, vector08, vector09), with its newline.
std::string ExitRecord(const RunResult& result);
// Writes the exit record to path; false when it cannot be written.
bool WriteExitRecord(const std::string& path, const RunResult& result);

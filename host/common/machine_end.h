#pragma once
// The machine's state at the end of a run, taken once and told in two forms:
// the trace's exit line (host/common/trace.h) and the exit report that tests read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

// "program", "host" or "reset".
const char* EndedByName(EndedBy ended_by);
// "firmware" while vector 08h or 09h holds the firmware's own handler, else "program".
const char* VectorOwner(uint8_t number);
// PIT channel 0's divisor as it counts (PitCounts).
uint32_t PitCountedDivisor();

// How the run ended and what it left behind.
struct EndRecord {
  RunResult result;
  uint8_t video_mode = 0;
  uint32_t pit_divisor = 0;            // as it counts
  const char* vector08 = "firmware";   // VectorOwner
  const char* vector09 = "firmware";
  uint64_t ticks = 0;                  // IRQ 0s the program's own handler took
  uint32_t bios_ticks = 0;             // the firmware's time-of-day count
  uint64_t irq0 = 0;                   // IRQ 0s the PIT raised
  std::vector<uint16_t> key_buffer;    // keystrokes left in the firmware's buffer, oldest first
};

// Reads the record off the machine as the run left it.
EndRecord TakeEndRecord(const RunResult& result);
// The exit report: one line of key=value pairs (exit_code, ended_by,
// video_mode, pit_divisor, vector08, vector09), with its newline.
std::string EndRecordLine(const EndRecord& end);
// Writes the exit report to path; false when it cannot be written.
bool WriteEndRecord(const std::string& path, const EndRecord& end);

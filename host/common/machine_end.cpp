/*
 * Reduces a finished run to one record and prints it as a single line. TakeEndRecord asks for the
 * device state once, so the mode, divisor, IRQ 0 count and keys come from the same answer;
 * WriteEndRecord formats the record through EndRecordLine and saves it.
 */
#include "host/common/machine_end.h"

#include <cstdio>
#include <utility>

#include "host/common/hex_text.h"
#include "platform/host.h"

const char* EndedByName(EndedBy ended_by) {
  switch (ended_by) {
    case EndedBy::Program: return "program";
    case EndedBy::Host: return "host";
    case EndedBy::Reset: return "reset";
  }
  // Reached only by a value outside the enumerators.
  return "program";
}

const char* VectorOwner(uint8_t number) {
  return MachineVectorIsFirmware(number) ? "firmware" : "program";
}

uint32_t PitCountedDivisor() { return MachineReadDeviceState().pit_divisor; }

EndRecord TakeEndRecord(const RunResult& result) {
  EndRecord end;
  end.result = result;
  MachineDeviceState devices = MachineReadDeviceState();
  end.video_mode = devices.video_mode;
  end.pit_divisor = devices.pit_divisor;
  // The owners are pointers to string literals, so the record can be copied and kept without
  // owning them.
  end.vector08 = VectorOwner(0x08);
  end.vector09 = VectorOwner(0x09);
  end.ticks = MachineProgramInterrupts(0);
  end.bios_ticks = MachineFirmwareTicks();
  end.irq0 = devices.irq0;
  end.key_buffer = std::move(devices.key_buffer);
  return end;
}

std::string EndRecordLine(const EndRecord& end) {
  std::string line = "exit_code=" + std::to_string(end.result.exit_code) + " ended_by=" +
                     EndedByName(end.result.ended_by) + " video_mode=";
  AppendHex(line, end.video_mode, 2, true);
  return line + " pit_divisor=" + std::to_string(end.pit_divisor) + " vector08=" + end.vector08 +
         " vector09=" + end.vector09 + "\n";
}

bool WriteEndRecord(const std::string& path, const EndRecord& end) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const std::string record = EndRecordLine(end);
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  // Closed even after a short write; buffered bytes may fail only here, as on a full disk.
  return std::fclose(f) == 0 && written;
}
